// The graph editor on an X server: Start/Stop Graph Editor puts the frame
// of a graph of the test's own class into edit mode (the browser's pane and
// the Tool Modes bar shown, the graph told to open its editor and asked to
// describe itself); the object browser then holds the rows the graph's
// answers give, a locked subtree with the lock mark and a hidden one
// greyed. A picture of the frame is kept for a look.
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <string>

#include "../qt_test_util.h"
#include "../user_input.h"
#include "tests/qt/graph/graph_session.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"

namespace {

// The darkest channel sum among a rectangle's pixels.
int darkest(const QImage &img, const QRect &r)
{
    int best = 255 * 3;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            best = std::min(best, c.red() + c.green() + c.blue());
        }
    return best;
}

// Pixels of the lock mark's gold in a rectangle.
int gold_pixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 150 && c.green() > 100 && c.green() < 200 && c.blue() < 90;
        }
    return n;
}

}  // namespace

class GraphEditorXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(1 << 16) == 0);
        if (tempfiles.dir.empty())
            QCOMPARE(temp_dir_make(), 0);
        const std::string classes = tempfiles.dir + "/gedxclasses";
        QVERIFY(std::system(("mkdir -p '" + classes + "'").c_str()) == 0);
        // The graph class: OpenEditor logs; BrowserOpen describes the graph
        // with one bridge request per object.
        std::ofstream(classes + "/gedxgraph.class")
            << "class gedxgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n"
               "  double plotregion1 = 0\n  double plot1 = 0\n  double title = 0\n  double line1 = 0\n"
               "  double legend = 0\n  double key1 = 0\n}\n"
               "program OpenEditor\n  global GEDXLOG `\"$GEDXLOG|OpenEditor\"'\nend\n"
               "program BrowserOpen\n"
               "  _gedi browser append gx.plotregion1 .gx.plotregion1 0 0\n"
               "  _gedi browser append gx.plotregion1.plot1 .gx.plot1 0 0\n"
               "  _gedi browser append gx.titles.title .gx.title 0 1\n"
               "  _gedi browser append gx.titles.title.line1 .gx.line1 0 0\n"
               "  _gedi browser append gx.legend .gx.legend 1 0\n"
               "  _gedi browser append gx.legend.key1 .gx.key1 0 0\n"
               "  _gedi browser refresh\n"
               "end\n";
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        set_shared.graphics = 1;
        graph_render_install();
        graph_frame_install();
        // The dialogs and their boxes as the program has them.
        dialog_host_install();
    }

    void editModeShowsTheBrowserRowsTheGraphGives()
    {
        gr_device *dev = graph_draw_object("gx", "gedxgraph");
        QVERIFY(dev);
        GraphFrame *f = GraphFrame::frames().front();
        f->resize(900, 600);
        qt_keys_drained();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(ui_click_button_of(f->barAction(GRAPH_CMD_START_EDITOR)));
        QApplication::processEvents();
        QCOMPARE(f->m_bEditing, 1);
        QCOMPARE(QString(mac_value("GEDXLOG")), QString("|OpenEditor"));
        QVERIFY(f->browserPane()->isVisible());
        QVERIFY(f->toolModesBar()->isVisible());
        // The browser was emptied to its root and the graph asked.
        GraphBrowser *b = f->browser();
        QCOMPARE(b->topLevelItemCount(), 1);
        QCOMPARE(b->topLevelItem(0)->text(0), QString("gx"));
        const std::string keys = qt_keys_drained();
        QVERIFY2(keys.find("\xFF.gx.BrowserOpen\r") != std::string::npos, QByteArray::fromStdString(keys).toPercentEncoding().constData());

        // The graph's BrowserOpen runs as the queued line it is and answers
        // through the bridge.
        QCOMPARE(qt_run("._Gr_Global = .null.new"), 0);
        QCOMPARE(qt_run("._Gr_Global.Declare string current_graph = \"gx\""), 0);
        kbd_push_text("\xFF.gx.BrowserOpen\r");
        qt_run_queued_lines();
        graph_browser_record rec;
        QVERIFY(GraphBrowser::recordOf(b->FindPathItem("gx.titles.title"), &rec));
        QCOMPARE(rec.object, QString(".gx.title"));
        QCOMPARE(rec.locked, 1);
        b->expandAll();
        QApplication::processEvents();

        QStringList rows;
        for (QTreeWidgetItemIterator it(b); *it; ++it)
            rows << b->GetItemPath(*it);
        QCOMPARE(rows, QStringList({"gx", "gx.plotregion1", "gx.plotregion1.plot1", "gx.titles", "gx.titles.title",
                                    "gx.titles.title.line1", "gx.legend", "gx.legend.key1"}));

        // The graph programs ask under which name the browser lists an
        // object: "." is the graph, a quoted reference is taken without its
        // quotes, a reference that does not resolve or a word other than
        // nameof gives nothing.
        kbd_push_text("\xFFglobal GEDXNAME `\"`_gedi(browser nameof .gx.plot1)'|`_gedi(browser nameof .)'|"
                      "`_gedi(browser nameof \".gx.key1\")'|`_gedi(browser nameof .gx.nosuch)'|"
                      "`_gedi(browser name .gx.plot1)'\"'\r");
        qt_run_queued_lines();
        QCOMPARE(QString(mac_value("GEDXNAME")), QString("gx.plotregion1.plot1|gx|gx.legend.key1||"));

        const QImage shot = b->viewport()->grab().toImage();
        qt_keep_picture(f, "gedit_edit_mode.png");
        const qreal dpr = shot.devicePixelRatio();
        auto px = [&](QRect r) {
            return QRect((int)(r.left() * dpr), (int)(r.top() * dpr), (int)(r.width() * dpr), (int)(r.height() * dpr));
        };
        // The locked item and the one below it carry the lock mark, the
        // unlocked rows do not.
        for (const char *path : {"gx.titles.title", "gx.titles.title.line1"})
            QVERIFY2(gold_pixels(shot, px(b->visualItemRect(b->FindPathItem(path)))) > 10, path);
        for (const char *path : {"gx.plotregion1.plot1", "gx.legend.key1", "gx.titles"})
            QCOMPARE(gold_pixels(shot, px(b->visualItemRect(b->FindPathItem(path)))), 0);
        // The hidden subtree's text is lighter than a shown row's.
        const int shown = darkest(shot, px(b->visualItemRect(b->FindPathItem("gx.plotregion1.plot1"))));
        const int hidden = darkest(shot, px(b->visualItemRect(b->FindPathItem("gx.legend.key1"))));
        QVERIFY2(hidden > shown + 60, qPrintable(QString("%1 %2").arg(hidden).arg(shown)));
        delete f;
        QApplication::processEvents();
    }

    void editorMenusByClick()
    {
        // The editor as a user runs it from the frame's menus: File > Start
        // Graph Editor, then the Tools and Graph menus' items, then Stop.
        gr_device *dev = graph_draw_object("gz", "gedxgraph");
        QVERIFY(dev);
        GraphFrame *f = GraphFrame::frames().back();
        f->resize(1000, 650);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QMenuBar *bar = f->menuBar();
        QVERIFY(ui_click_menu_path(bar, {"File", "Start Graph Editor"}));
        QTRY_COMPARE(f->m_bEditing, 1);
        qt_keys_drained();
        // A tool chosen is checked; the same tool again goes back to the pointer.
        QAction *text_tool = ui_menu_item(bar, {"Tools", "Add Text"});
        QVERIFY(text_tool);
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Add Text"}));
        QVERIFY(text_tool->isChecked());
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Add Text"}));
        QVERIFY(!text_tool->isChecked());
        // The recorder starts and ends (an empty recording asks nothing).
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Recorder", "Begin"}));
        QVERIFY(graph_recording(dev));
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Recorder", "End"}));
        QTRY_VERIFY(!graph_recording(dev));
        // The object browser's pane goes and comes back by its check item,
        // which says what choosing it does: Hide (checked) while the pane
        // shows, Show (unchecked) while it is closed.
        QVERIFY(f->browserPane()->isVisible());
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Hide Object Browser"}));
        QTRY_VERIFY(!f->browserPane()->isVisible());
        QVERIFY(ui_click_menu_path(bar, {"Tools", "Show Object Browser"}));
        QTRY_VERIFY(f->browserPane()->isVisible());
        // A Graph menu item opens its dialog; none is installed, and a box
        // says which.
        QString box;
        qt_when_modal([&box](QWidget *w) {
            if (auto *m = qobject_cast<QMessageBox *>(w))
                box = m->text();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        });
        QVERIFY(ui_click_menu_path(bar, {"Graph", "Titles..."}));
        QTRY_VERIFY(!box.isEmpty());
        QVERIFY2(box.contains(QLatin1String("could not be opened")), qPrintable(box));
        // Help > Graph Editor asks the main window for its topic.
        static int helped = 0;
        graph_editor_help_fn = [](int id) { helped = id; };
        QVERIFY(ui_click_menu_path(bar, {"Help", "Graph Editor"}));
        QCOMPARE(helped, 33111);
        // The same check item, reading Stop while editing, ends the editing.
        QVERIFY(ui_click_menu_path(bar, {"File", "Stop Graph Editor"}));
        QTRY_COMPARE(f->m_bEditing, 0);
        delete f;
        QApplication::processEvents();
    }
};

QTEST_MAIN(GraphEditorXvfbTest)
#include "gedit_xvfb_test.moc"
