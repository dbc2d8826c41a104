// The graph windows on the desktop (offscreen): the letterboxed view, the
// titles and the default file of Save, the questions before a graph closes
// (over a graph class of the test's own), a thin update that draws nothing,
// repaints that only compose, the extra menu items, the quoted `graph use`
// of an opened file, discard repainting the open tabs, a close during
// printing, and a drawing that waits while the window stays responsive.
#include <QMainWindow>
#include <QPrintDialog>
#include <QMdiArea>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_print_dialog.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// A graph frame of the test's own: a tabbed area, its edit-mode flag and
// the commands it was sent.
class TestFrame : public QMainWindow, public GraphFrameLink {
public:
    TestFrame()
    {
        area = new QMdiArea(this);
        area->setViewMode(QMdiArea::TabbedView);
        setCentralWidget(area);
        resize(640, 520);
    }
    QMdiArea *graphArea() const override { return area; }
    bool graphEditing() const override { return editing; }
    void frameCommand(int id) override
    {
        commands.push_back(id);
        if (id == GRAPH_CMD_START_EDITOR) editing = !editing;
    }
    QWidget *frameWidget() override { return this; }
    QMdiArea *area;
    bool editing = false;
    std::vector<int> commands;
};

TestFrame *frame = nullptr;

// The Command window's edit control as the tests see it: the key presses
// it gets.
class KeyCatcher : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QStringList texts;
    QList<bool> repeats;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        texts << e->text();
        repeats << e->isAutoRepeat();
        QLineEdit::keyPressEvent(e);
    }
};
std::vector<std::string> box_texts;
std::vector<int> answers;   // the labels SaveModified's boxes answer, in turn
int questions = 0;
int exports = 0;
bool export_ok = true;
std::string export_writes;

int question(QWidget *, const std::string &text, const std::string &)
{
    box_texts.push_back(text);
    ++questions;
    if (answers.empty()) return 2;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
}

bool fake_export(gr_device *dev, bool)
{
    ++exports;
    if (!export_writes.empty()) std::snprintf(dev->last_file, sizeof dev->last_file, "%s", export_writes.c_str());
    return export_ok;
}

int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }

// A finished graph of 4 by 3 inches with a red diagonal line, opened in a
// tab of the test frame; named name.
gr_device *draw_graph(const char *name, double w = 4, double h = 3)
{
    gr_device *dev = gr_open_device(0, w, h, 255, 255, 255, 100, 0, 2, "");
    if (!dev) return nullptr;
    std::snprintf(dev->name, sizeof dev->name, "%s", name);
    gr_set_rgb(dev, 4, 255, 0, 0);
    gr_set_double_attr(dev, 23, 400);
    gr_line_commit(dev);
    gr_line(dev, 1000, 1000, 31000, 22000);
    gr_close_current();
    return dev;
}

GraphView *view_of(gr_device *dev) { return GraphView::ofDevice(dev); }
GraphChild *child_of(gr_device *dev)
{
    for (QWidget *p = view_of(dev) ? view_of(dev)->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *c = qobject_cast<GraphChild *>(p)) return c;
    return nullptr;
}

// A graph drawn as draw_graph draws it, in a tab of the program's own
// graph window, where a user's choice in its menus takes the desktop's way.
gr_device *draw_in_graph_frame(const char *name)
{
    auto *saved = graph_area_for_open;
    graph_area_for_open = graph_frame_area_for_open;
    gr_device *dev = draw_graph(name);
    graph_area_for_open = saved;
    if (dev && view_of(dev) && !ui_show(view_of(dev)->window())) return nullptr;
    return dev;
}

// A menu caption as the user reads it.
QString caption_of(const char *key)
{
    QString c = gui_text_menu(key).section(QLatin1Char('\t'), 0, 0);
    return c.remove(QLatin1Char('&'));
}

// Right-clicks the graph and chooses the item of its menu with the caption.
bool choose_in_graph_menu(gr_device *dev, const char *key)
{
    GraphView *v = view_of(dev);
    return v && ui_context_menu_choose(v, v->rect().center(), caption_of(key));
}

// While show() puts up a menu and runs its loop, clicks its item (as
// ui_menu_entry takes the caption) once it shows; an empty caption closes
// it with Escape. *items gets the items it held.
bool choose_in_shown_menu(const std::function<void()> &show, const QString &caption, int *items = nullptr)
{
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        if (items) {
            *items = 0;
            for (QAction *a : menu->actions()) *items += a->isSeparator() ? 0 : 1;
        }
        QAction *item = caption.isEmpty() ? nullptr : ui_menu_entry(menu->actions(), caption);
        const QRect g = item ? menu->actionGeometry(item) : QRect();
        if (item && item->isEnabled() && g.isValid()) {
            QTest::mouseMove(menu, g.center());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
            clicked = true;
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    poll.start();
    show();
    poll.stop();
    ui_close_menus();
    return clicked;
}

// A right button pressed and let go on the graph, as a user right-clicks it.
void right_click(GraphView *v)
{
    QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, v->rect().center());
    QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, v->rect().center());
}

void close_all()
{
    for (GraphFrame *f : GraphFrame::frames()) delete f;
    for (QMdiSubWindow *s : frame->area->subWindowList()) delete s;
    gr_current = nullptr;
    gr_device_free_all();
    QApplication::processEvents();
}

cls_item *member(const std::string &ref) { return cls_follow_quiet(cls_find_simple(ref.c_str())); }

}  // namespace

class GraphViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The print dialog is answered: print where the test has set.
        graph_print_dialog_run = [](QPrintDialog *) { return GRAPH_PRINT_AS_SET; };
        QVERIFY(qt_kernel_start());
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(kbd_ring_setup(8192) == 0);
        if (tempfiles.dir.empty()) QCOMPARE(temp_dir_make(), 0);
        // A folder on the ado-path for the test's graph class.
        classes = tempfiles.dir + "/classes";
        QVERIFY(std::system(("mkdir -p '" + classes + "'").c_str()) == 0);
        std::ofstream(classes + "/tgglobal.class") << "class tgglobal {\n  string edit_graph = \"\"\n}\n";
        std::ofstream(classes + "/tgraph.class") << "class tgraph {\n  double dirty = 0\n  string filename = \"\"\n"
                                                    "  array recorder = {}\n}\n";
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        set_shared.graphics = 1;
        frame = new TestFrame();
        frame->show();
        app_link.main_frame = frame;
        graph_render_install();
        graph_area_for_open = [](gr_device *, int) { return frame->area; };
        graph_save_question_fn = question;
        graph_export_dialog_fn = fake_export;
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            box_texts.push_back(b->text().toStdString());
            b->done(0);
        };
    }
    void init()
    {
        qt_keys_drained();
        box_texts.clear();
        answers.clear();
        questions = exports = 0;
        export_ok = true;
        export_writes.clear();
        frame->editing = false;
        frame->commands.clear();
        frame->setGraphChildren(0);
    }
    void cleanup() { close_all(); }
    void cleanupTestCase()
    {
        app_link.main_frame = nullptr;
        delete frame;
    }

    void letterbox()
    {
        const struct {
            int cx, cy;
            double w, h;
            QRect want;
        } cases[] = {
            {600, 300, 4, 3, QRect(100, 0, 400, 300)},
            {300, 600, 4, 3, QRect(0, 187, 300, 225)},
            {500, 400, 4, 0, QRect(0, 0, 500, 400)},   // height 0 fills
            {400, 300, 4, 3, QRect(0, 0, 400, 300)},
            {1000, 300, 6, 2, QRect(50, 0, 900, 300)},
        };
        for (const auto &c : cases)
            QCOMPARE(graph_letterbox(c.cx, c.cy, c.w, c.h), c.want);
        // The child places its view so, outside edit mode without a notice.
        gr_device *dev = draw_graph("lb");
        QVERIFY(dev && view_of(dev));
        GraphChild *child = child_of(dev);
        child->layoutView(600, 300);
        QCOMPARE(view_of(dev)->geometry(), QRect(100, 0, 400, 300));
        child->layoutView(300, 600);
        QCOMPARE(view_of(dev)->geometry(), QRect(0, 187, 300, 225));
        QCOMPARE(qt_keys_drained(), std::string());
        // In edit mode the graph object hears the new size.
        frame->editing = true;
        child->layoutView(320, 240);
        QCOMPARE(qt_keys_drained(), std::string("\xFF.lb.Dimensions 320 240\r"));
        frame->editing = false;
    }

    void titlesAndDefaultFile()
    {
        const struct {
            const char *path, *graph;
            bool dirty;
            const char *want;
        } titles[] = {
            {"/home/u/plots/fig.gph", "g1", false, "fig.gph (g1)"},
            {"/home/u/plots/fig.gph", "g1", true, "fig.gph (g1)*"},
            {"c:fig2.gph", "Graph", false, "fig2.gph (Graph)"},
            {"a\\b\\fig3.gph", "x", true, "fig3.gph (x)*"},
        };
        for (const auto &t : titles) QCOMPARE(graph_doc_title(t.path, t.graph, t.dirty), std::string(t.want));
        const struct {
            const char *name;
            bool has;
        } ext[] = {{"plot.gph", true}, {"plot.v2", true}, {"plot", false}, {".gph", false},
                   {"my.folder\\plot", false}, {"plot. ", false}, {"a.b.c", true}};
        for (const auto &e : ext) QCOMPARE(graph_name_has_extension(e.name), e.has);

        // The graph object names a quoted relative file without extension.
        QCOMPARE(run(".g1 = .tgraph.new"), 0);
        gr_device *dev = draw_graph("g1");
        QVERIFY(dev);
        std::string folder = tempfiles.dir;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::snprintf(dev->file_dir, sizeof dev->file_dir, "%s", folder.c_str());
        QVERIFY(member(".g1.filename"));
        QCOMPARE(cls_set_string(member(".g1.filename"), "  \"fig\"  "), 0);
        QCOMPARE(graph_member_string("g1", "filename"), std::string("  \"fig\"  "));
        GraphDoc *doc = child_of(dev)->document();
        // The file does not exist: Save shows the dialog (the path stays empty).
        graph_resolve_default_file(dev);
        QCOMPARE(std::string(dev->last_file), std::string());
        std::ofstream(folder + "/fig.gph") << "x";
        graph_resolve_default_file(dev);
        QCOMPARE(std::string(dev->last_file), folder + "/fig.gph");
        // A blank name behaves like none.
        dev->last_file[0] = '\0';
        cls_set_string(member(".g1.filename"), "   ");
        graph_resolve_default_file(dev);
        QCOMPARE(std::string(dev->last_file), std::string());
        // Save: the document takes the path, the title shows the dirty mark.
        export_writes = folder + "/saved.gph";
        cls_set_double(member(".g1.dirty"), 1);
        QVERIFY(doc->SaveGraph());
        QCOMPARE(doc->pathName(), QString::fromStdString(folder + "/saved.gph"));
        QCOMPARE(doc->title(), QStringLiteral("saved.gph (g1)*"));
        QCOMPARE(child_of(dev)->windowTitle(), QStringLiteral("saved.gph (g1)*"));
        cls_set_double(member(".g1.dirty"), 0);
        QVERIFY(doc->SaveGraph());
        QCOMPARE(doc->title(), QStringLiteral("saved.gph (g1)"));
        // A failed Save without asking puts the path back.
        std::snprintf(dev->last_file, sizeof dev->last_file, "%s", "/kept/path.gph");
        export_writes = "/other.gph";
        export_ok = false;
        QVERIFY(!doc->SaveGraph());
        QCOMPARE(std::string(dev->last_file), std::string("/kept/path.gph"));
        run("classutil drop .g1");
    }

private:
    std::string classes;

private slots:

    void saveModifiedAsks()
    {
        // answers: 0 Save, 1 Don't save, 2 Cancel.
        const struct {
            const char *what;
            int steps;      // elements of the recorder array
            int recording;  // the device's flag
            int dirty;
            std::vector<int> answers;
            bool result;
            int questions;
            int recording_after, dirty_after, exports;
        } cases[] = {
            {"nothing to ask", 0, 0, 0, {}, true, 0, 0, 0, 0},
            {"recorder empty: flag alone asks nothing", 0, 1, 0, {}, true, 0, 1, 0, 0},
            {"recording, cancel", 2, 1, 0, {2}, false, 1, 1, 0, 0},
            {"recording, don't save, then dirty asked", 2, 1, 1, {1, 1}, true, 2, 0, 0, 0},
            {"recording, save without a recorder fails", 1, 1, 0, {0}, false, 1, 1, 0, 0},
            {"dirty, cancel", 0, 0, 1, {2}, false, 1, 0, 1, 0},
            {"dirty, save", 0, 0, 1, {0}, true, 1, 0, 1, 1},
            {"dirty, save fails", 0, 0, 1, {0}, false, 1, 0, 1, 1},
        };
        for (const auto &c : cases) {
            QCOMPARE(run(".g2 = .tgraph.new"), 0);
            for (int i = 1; i <= c.steps; ++i) QCOMPARE(run(".g2.recorder[" + std::to_string(i) + "] = 7"), 0);
            QCOMPARE(graph_recorder_steps("g2"), c.steps);
            gr_device *dev = draw_graph("g2");
            dev->ged_recording = static_cast<uint8_t>(c.recording);
            cls_set_double(member(".g2.dirty"), c.dirty);
            answers = c.answers;
            questions = exports = 0;
            box_texts.clear();
            export_ok = std::strcmp(c.what, "dirty, save fails") != 0;
            export_writes = "/tmp/g2.gph";
            GraphDoc *doc = child_of(dev)->document();
            QVERIFY2(doc->SaveModified() == c.result, c.what);
            QVERIFY2(questions == c.questions, c.what);
            QVERIFY2(dev->ged_recording == c.recording_after, c.what);
            QVERIFY2(graph_is_dirty(dev) == (c.dirty_after == 1), c.what);
            QVERIFY2(exports == c.exports, c.what);
            if (c.questions == 2) {
                QCOMPARE(box_texts[0], gui_msgbox_text("GRAPH_MSGBOX_RECORDING_HAS_NOT_BEEN_SAVED"));
                QCOMPARE(box_texts[1], gui_msgbox_text("GRAPH_MSGBOX_CHANGED_BUT_NOT_SAVED"));
            }
            close_all();
            run("classutil drop .g2");
        }
    }

    void thinUpdateAndComposeOnly()
    {
        gr_device *dev = draw_graph("t");
        GraphView *v = view_of(dev);
        QVERIFY(v);
        v->resize(400, 300);
        QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::green);
        {
            QPainter p(&target);
            v->paintGraph(p, QRect(10, 10, 2, 200), 0);   // 2 pixels wide
            v->paintGraph(p, QRect(10, 10, 200, 2), 0);   // 2 pixels tall
        }
        for (int y = 0; y < 300; y += 7)
            for (int x = 0; x < 400; x += 7) QCOMPARE(target.pixelColor(x, y), QColor(Qt::green));
        // A full paint renders once at the view's size; the next paints only
        // compose, and so does one while the frame is being sized.
        const int before = v->renderCount();
        {
            QPainter p(&target);
            v->paintGraph(p, v->rect(), 0);
        }
        QCOMPARE(v->renderCount(), before + 1);
        QCOMPARE(v->backBufferImage().size(), QSize(400, 300));
        {
            QPainter p(&target);
            v->paintGraph(p, v->rect(), 0);
            v->paintGraph(p, QRect(0, 0, 100, 100), 0);
            v->SetStretch(1);
            v->resize(500, 360);
            v->paintGraph(p, v->rect(), 0);
            v->SetStretch(0);
        }
        QCOMPARE(v->renderCount(), before + 1);
        // The red line's pixels are on the composed picture.
        int red = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const QColor c = target.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            }
        QVERIFY(red > 200);
    }

    void extraMenuItems()
    {
        gr_device *dev = draw_graph("m");
        GraphView *v = view_of(dev);
        v->AddMenuItem(0, "EDIT_COPY", "CMD", ".m.first");
        v->AddMenuItem(3, "EDIT_COPY", "DLG", ".m.second");
        v->AddMenuItem(12, "EDIT_COPY", "CMD", ".m.third");
        QCOMPARE(int(v->menuItems().size()), 3);
        QCOMPARE(v->menuItems()[0].menu_id, 10000);
        QCOMPARE(v->menuItems()[2].menu_id, 10002);
        QCOMPARE(v->menuItems()[0].object_command, 33087);
        QCOMPARE(v->menuItems()[1].object_command, 33123);
        QCOMPARE(v->menuItems()[2].object_command, -1);
        // In edit mode a right click tells the graph object where it was;
        // the object fills the menu (the AddMenuItem calls) and shows it
        // (ShowContextMenu): the kernel's part, which no user action stands for.
        // (This graph is the one being edited: the focus coming back to it
        // after a menu starts no editor.)
        frame->editing = true;
        QCOMPARE(run("._Gr_Global = .tgglobal.new"), 0);
        cls_set_string(member("._Gr_Global.edit_graph"), "m");
        frame->setBrowserGraph(QStringLiteral("m"));   // and the browser shows it
        QVERIFY(ui_show(frame));
        right_click(v);
        QVERIFY(v->HasContextPoint());
        QVERIFY(!qt_keys_drained().empty());
        // The edit-mode base item, then the three; another kind does
        // nothing, and every item goes.
        int shown = 0;
        QVERIFY(choose_in_shown_menu([v] { v->ShowContextMenu(); }, QStringLiteral("#3"), &shown));
        QCOMPARE(shown, 4);
        QCOMPARE(qt_keys_drained(), std::string());
        QVERIFY(v->menuItems().empty());
        right_click(v);
        qt_keys_drained();
        v->AddMenuItem(0, "EDIT_COPY", "CMD", ".m.first");
        v->AddMenuItem(1, "EDIT_COPY", "CMD", ".m.other");
        QVERIFY(choose_in_shown_menu([v] { v->ShowContextMenu(); }, QStringLiteral("#2")));
        QCOMPARE(qt_keys_drained(), std::string("\xFF.m.first\r"));
        // Once: the next menu holds the base item alone.
        right_click(v);
        qt_keys_drained();
        QVERIFY(!choose_in_shown_menu([v] { v->ShowContextMenu(); }, QString(), &shown));
        QCOMPARE(shown, 1);
        QCOMPARE(qt_keys_drained(), std::string());
        frame->editing = false;
        run("classutil drop ._Gr_Global");
        // The toolbar of a selection kind; any other kind gets the bar of
        // other objects.
        const int kinds[][2] = {{1, 208}, {2, 216}, {9, 211}, {12, 228}, {27, 247}, {30, 214},
                                {0, 212}, {31, 212}, {-1, 212}};
        for (const auto &k : kinds) QCOMPARE(graph_object_toolbar_resource(k[0]), k[1]);
        // The caption and tooltip of the document's toolbar controls.
        QString cap, tip;
        QVERIFY(GraphDoc::commandTexts(GRAPH_CMD_FILE_PRINT, &cap, &tip));
        QCOMPARE(cap, gui_text_menu("FILE_PRINT"));
        QCOMPARE(tip, gui_text_ui_core("TB_FILE_PRINT"));
        QVERIFY(!GraphDoc::commandTexts(GRAPH_CMD_FILE_SAVE_AS, &cap, &tip));
        // Without a context point nothing is shown.
        QVERIFY(!v->HasContextPoint());
        v->ShowContextMenu();
        // The base menu outside and inside edit mode.
        QMenu *m = v->buildBaseMenu();
        QList<int> ids;
        for (QAction *a : m->actions())
            if (!a->isSeparator()) ids << a->data().toInt();
        QCOMPARE(ids, (QList<int>{57604, 147, 32942, 63744, 149}));
        delete m;
        frame->editing = true;
        m = v->buildBaseMenu();
        QCOMPARE(m->actions().size(), 1);
        QCOMPARE(m->actions()[0]->data().toInt(), 32942);
        delete m;
        frame->editing = false;
    }

    void openLineQuotesThePath()
    {
        const struct {
            const char *path;
            const char *line;   // null: refused
        } cases[] = {
            {"/data/fig one.gph", "graph use `\"/data/fig one.gph\"', replace"},
            {"/data/say \"hi\".gph", "graph use `\"/data/say \"hi\".gph\"', replace"},
            {"/data/$HOME.gph", nullptr},
            {"/data/a`b'.gph", nullptr},
            {"/data/a\nrm -rf x.gph", nullptr},
            {"/data/a\rb.gph", nullptr},
            {"/data/a\tb.gph", nullptr},
            {"/data/\xFF" "b.gph", nullptr},
            {"/data/a\x01" "b.gph", nullptr},
        };
        for (const auto &c : cases)
            QVERIFY2(graph_use_line(c.path) == std::string(c.line ? c.line : ""), c.path);
        // An inner NUL is refused too.
        QCOMPARE(graph_use_line(std::string("/data/a\0b.gph", 13)), std::string());
    }

    void lastGraphClosingLeavesEditMode()
    {
        gr_device *dev = draw_graph("e");
        QVERIFY(dev);
        QCOMPARE(frame->graphChildren(), 1);
        frame->editing = true;
        child_of(dev)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(int(std::count(frame->commands.begin(), frame->commands.end(), GRAPH_CMD_START_EDITOR)), 1);
        QCOMPARE(frame->graphChildren(), 0);
        QCOMPARE(gr_device_count(), 0);
    }

    void discardRepaintsOpenTabs()
    {
        gr_device *a = draw_graph("da");
        gr_device *b = draw_graph("db");
        QVERIFY(a && b && a != b);
        QApplication::processEvents();
        frame->area->setActiveSubWindow(child_of(b));
        QApplication::processEvents();
        GraphView *vb = view_of(b);
        const int before = vb->renderCount();
        QCOMPARE(run("discard"), 0);
        QApplication::processEvents();
        // Both windows stay; the shown one rendered again, the hidden one
        // is marked to render when it is shown.
        QCOMPARE(gr_device_count(), 2);
        QVERIFY(view_of(a) && view_of(b));
        QVERIFY(vb->renderCount() > before);
        QVERIFY(a->must_rerender || view_of(a)->renderCount() > 0);
    }

    void closeDuringPrintWaits()
    {
        gr_device *dev = draw_in_graph_frame("p");
        QVERIFY(dev);
        const std::string pdf = tempfiles.dir + "/closed_print.pdf";
        scr_get(dev)->output_file = pdf;
        GraphChild *child = child_of(dev);
        QPointer<GraphChild> guard(child);
        // The user chooses Print from the graph's menu and closes the
        // window while the job is drawn.
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (dev->replaying > 0 && guard) {
                closer.stop();
                guard->close();
            }
        });
        closer.start();
        QVERIFY(choose_in_graph_menu(dev, "FILE_PRINT"));
        QVERIFY(!closer.isActive());
        closer.stop();
        // The job was cancelled; the close runs once the replay is over.
        QVERIFY(!QFile::exists(QString::fromStdString(pdf)));
        QVERIFY(guard);
        QCOMPARE(gr_device_count(), 1);
        for (int i = 0; i < 20 && guard; ++i) QApplication::processEvents();
        QVERIFY(!guard);
        QCOMPARE(gr_device_count(), 0);
    }

    void frameKeysAndFocus()
    {
        gr_device *dev = draw_graph("f");
        QVERIFY(dev);
        // The frame of the window: read and moved through the kernel.
        int32_t r[4] = {};
        QVERIFY(graph_window_rect(dev, r));
        QCOMPARE(r[2], frame->frameGeometry().width());
        graph_window_move(dev, 40, 30, -1, 400);
        QCOMPARE(frame->pos(), QPoint(40, 30));
        QCOMPARE(frame->height(), 400);
        // Typed characters go to the Command window, a held key's repeats too.
        auto *dock = new QDockWidget(frame);
        dock->setObjectName(QStringLiteral("pane%1").arg(GUI_PANE_COMMAND));
        auto *edit = new KeyCatcher(dock);
        dock->setWidget(edit);
        frame->addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->show();
        GraphView *v = view_of(dev);
        QTest::keyClicks(v, QStringLiteral("ab"));
        QTest::simulateEvent(v, true, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
        QTest::simulateEvent(v, true, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), true);
        QTest::simulateEvent(v, false, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
        QCOMPARE(edit->texts, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("c")}));
        QCOMPARE(edit->repeats, (QList<bool>{false, false, false, true}));
        // Focus in edit mode, given by a click in the graph: the graph's
        // editor is started unless it is the graph being edited.
        frame->activateWindow();
        QTRY_VERIFY(frame->isActiveWindow());
        frame->editing = true;
        frame->area->setActiveSubWindow(child_of(dev));
        const auto focus_by_click = [&] {
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
            QTRY_VERIFY(edit->hasFocus());
            qt_keys_drained();
            QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, v->rect().center());
            QTRY_VERIFY(v->hasFocus());
        };
        focus_by_click();
        const std::string queued = qt_keys_drained();
        QVERIFY2(queued.starts_with("\xFF.f.OpenEditor\r"), queued.c_str());
        QVERIFY(queued.find("OpenEditor", 12) == std::string::npos);
        QCOMPARE(run("._Gr_Global = .tgglobal.new"), 0);
        cls_set_string(member("._Gr_Global.edit_graph"), "f");
        focus_by_click();
        QVERIFY(qt_keys_drained().find("OpenEditor") == std::string::npos);
        delete dock;
        // The browser shows this graph: rebuilt once, with the object asked
        // to fill it.
        frame->setBrowserGraph(QString());
        view_of(dev)->SyncBrowser(0, 0);
        QCOMPARE(qt_keys_drained(), std::string("\xFF.f.BrowserOpen\r"));
        QCOMPARE(frame->browserGraph(), QStringLiteral("f"));
        view_of(dev)->SyncBrowser(0, 1);
        QCOMPARE(qt_keys_drained(), std::string());
        frame->editing = false;
        run("classutil drop ._Gr_Global");
    }

    void preferencesAndTabKeys()
    {
        // Graph Preferences opens under one flag: a request while it is up
        // (the graph's menu chosen again) is ignored.
        static int opened, nested;
        opened = nested = 0;
        static gr_device *inner;
        inner = draw_in_graph_frame("pk");
        QVERIFY(inner);
        graph_prefs_dialog_hook = [](gr_device *, QWidget *) {
            ++opened;
            QVERIFY(graph_prefs_dialog_open());
            QVERIFY(choose_in_graph_menu(inner, "EDIT_PREFERENCES"));
            ++nested;
        };
        QVERIFY(choose_in_graph_menu(inner, "EDIT_PREFERENCES"));
        QCOMPARE(opened, 1);
        QCOMPARE(nested, 1);
        QVERIFY(!graph_prefs_dialog_open());
        // The window's Edit menu opens it too.
        auto *gf = qobject_cast<GraphFrame *>(view_of(inner)->window());
        QVERIFY(gf);
        QAction *item = gf->menuAction(GRAPH_CMD_PREFERENCES);
        QVERIFY(item && ui_click_menu_item(gf->menuBar(), item));
        QCOMPARE(opened, 2);
        QCOMPARE(nested, 2);
        graph_prefs_dialog_hook = nullptr;
        close_all();
        gr_device *a = draw_graph("ka");
        gr_device *b = draw_graph("kb");
        // Ctrl+Page Up and Down move between the tabs outside edit mode.
        frame->area->setActiveSubWindow(child_of(b));
        QTest::keyClick(view_of(b), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(frame->area->activeSubWindow(), static_cast<QMdiSubWindow *>(child_of(a)));
        QTest::keyClick(view_of(a), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(frame->area->activeSubWindow(), static_cast<QMdiSubWindow *>(child_of(b)));
        frame->editing = true;
        QTest::keyClick(view_of(b), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(frame->area->activeSubWindow(), static_cast<QMdiSubWindow *>(child_of(b)));
        frame->editing = false;
        // Ctrl+F4 closes the active graph after its questions.
        QTest::keyClick(view_of(b), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gr_device_count(), 1);
        QVERIFY(view_of(a));
    }

    void closeDuringPrintStillAsks()
    {
        // A graph with unsaved edits closed while it prints: once the job
        // has stopped, the question about the edits comes; Cancel keeps it.
        QCOMPARE(run(".gp = .tgraph.new"), 0);
        gr_device *dev = draw_in_graph_frame("gp");
        QVERIFY(dev);
        cls_set_double(member(".gp.dirty"), 1);
        scr_get(dev)->output_file = tempfiles.dir + "/asked.pdf";
        GraphChild *child = child_of(dev);
        QPointer<GraphChild> guard(child);
        answers = {2};
        int asked_in_job = -1;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (dev->replaying > 0 && guard) {
                closer.stop();
                guard->close();
                asked_in_job = questions;
            }
        });
        closer.start();
        QVERIFY(choose_in_graph_menu(dev, "FILE_PRINT"));
        QVERIFY(!closer.isActive());
        closer.stop();
        // No question while the job ran; it came once the job stopped.
        QCOMPARE(asked_in_job, 0);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QCOMPARE(questions, 1);
        QVERIFY(guard);
        QCOMPARE(gr_device_count(), 1);
        run("classutil drop .gp");
    }

    void sleepKeepsWindowResponsive()
    {
        gr_device *dev = draw_graph("s");
        QVERIFY(dev);
        int ticks = 0;
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&ticks] { ++ticks; });
        t.start(20);
        QElapsedTimer clock;
        clock.start();
        dev->pend.sleep_ms = 250;
        scr_device_entry(nullptr, dev, GR_OP_SLEEP);
        QVERIFY(clock.elapsed() >= 240);
        QVERIFY2(ticks >= 5, "the window's events ran during the wait");
    }
};

QTEST_MAIN(GraphViewTest)
#include "graph_view_test.moc"
