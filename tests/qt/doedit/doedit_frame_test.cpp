// The do-file editor frame over the real editing component and the Java
// project model: documents as tabs (untitled and files, the same file twice
// brought forward, letter case ignored), the title and the main window's
// list, closing with the save question, Save All, the menus and toolbar
// with their enabled and checked states, the accelerator table and real
// keys, the recent lists, doedit and projmanager through the window
// services, opening projects, and files dropped on a view.
#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

#include <deque>
#include <string>

#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "kernel/winhost/window/doedit_windows.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_edit_cmds.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_run.h"
#include "ui/doedit/doedit_view.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/doedit/doedit_options.h"
#include "ui/mainframe/main_menu.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_manage.h"
#include "ui/mainframe/main_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/projmanager/project_manager.h"
#include "ui/mainframe/gui_exit.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

using SB = QsciScintillaBase;

// The boxes asked (main text) and the buttons pressed in turn, by label;
// with none queued a box is closed without an answer.
QStringList boxes;
std::deque<QString> presses;
void answer_box(QMessageBox *box)
{
    boxes << box->text();
    if (presses.empty()) {
        box->reject();
        return;
    }
    const QString want = presses.front();
    presses.pop_front();
    for (QAbstractButton *b : box->buttons())
        if (b->text().remove('&') == want) {
            // The box shows and its button is clicked, as a user answers.
            if (ui_show(box) && ui_click_button(b))
                return;
            break;
        }
    box->reject();
}

// The file dialog's answers, one per dialog.
std::deque<std::vector<std::string>> chosen;
int dialogs = 0;
void choose(const file_dialog_request &, file_dialog_answer *ans)
{
    ++dialogs;
    if (chosen.empty())
        return;
    ans->paths = chosen.front();
    chosen.pop_front();
    ans->accepted = !ans->paths.empty();
    if (ans->accepted)
        ans->path = ans->paths.front();
    ans->filter_index = 1;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void write_all(const QString &path, const QByteArray &b)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(b);
}

QString tr_ex(const char *key) { return gui_text_ui_ex(key); }

// isInUse and isDirty as the tests set them.
int in_use_answer = 0;
int dirty_answer = 0;

}  // namespace

class DoEditFrameTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    bool java = false;

    QString file(const char *name, const QByteArray &text = "display 1\n")
    {
        const QString p = dir.filePath(QString::fromLatin1(name));
        write_all(p, text);
        return p;
    }
    static CDoEditor *make()
    {
        auto *f = new CDoEditor;
        if (!f->LoadFrame()) {
            delete f;
            return nullptr;
        }
        f->resize(900, 600);
        f->show();
        return f;
    }
    static void closeAll()
    {
        presses.clear();
        for (CDoEditor *f : std::vector<CDoEditor *>(CDoEditor::Frames())) {
            for (int i = 0; i < f->ChildCount(); ++i)
                if (f->Child(i)->Document())
                    f->Child(i)->Document()->SetModifiedFlag(false);
            if (f->projectPane()->project)
                f->projectPane()->CloseProject(true);
            f->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Chooses the frame's command from its menu bar with the mouse.
    static bool menu(CDoEditor *f, int id)
    {
        QAction *item = f->MenuAction(id);
        return item && ui_click_menu_item(f->menuBar(), item);
    }
    // Opens the recent list (the item with that id) from the menu bar and
    // clicks its entry n (from 0) as the list shows it.
    static bool recent_entry(CDoEditor *f, int list_id, int n)
    {
        QAction *list = f->MenuAction(list_id);
        if (!list || !list->menu() || !ui_click_menu_item(f->menuBar(), list))
            return false;
        QMenu *m = ui_wait_menu(list);
        QList<QAction *> entries;
        for (QAction *a : m ? m->actions() : QList<QAction *>())
            if (!a->isSeparator())
                entries << a;
        bool ok = false;
        if (n < entries.size())
            ui_click_in_menu(m, entries[n], &ok);
        if (!ok)
            ui_close_menus();
        return ok;
    }
    static QStringList tabTitles(CDoEditor *f)
    {
        QStringList out;
        for (int i = 0; i < f->tabClient()->count(); ++i)
            out << f->tabClient()->tabText(i);
        return out;
    }
    static void typeInto(DoEditView *v, const char *text) { v->SendText(SB::SCI_APPENDTEXT, std::strlen(text), text); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "doedit_frame_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        char b[5286];
        java = access(jvm_dll_path(b, sizeof b), R_OK) == 0;
        if (java) {
            JNIEnv *env = nullptr;
            java = jvm_attach(&env) == 0;
        }
        gui_msgbox_hooks.run = answer_box;
        file_dialog_hooks.choose = choose;
        gui_create_recent_lists();
        doedit_frame_install();
        main_manage_install();
    }
    void cleanupTestCase()
    {
        closeAll();
        main_manage_remove();
        doedit_frame_remove();
    }
    void init()
    {
        boxes.clear();
        presses.clear();
        chosen.clear();
        dialogs = 0;
        doedit_frame_hooks = doedit_frame_hooks_t{};
        DoEditDocument::UntitledCount() = 0;
    }
    void cleanup() { closeAll(); }

    // Untitled documents and files as tabs; the same file again, also in
    // other letter case, brings its tab forward; the title follows the
    // active document; the main window's list holds the frame.
    void tabsAndTitle()
    {
        CDoEditor *f = make();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), gui_text_ui_core("LBL_WINDOW_DOEDIT"));
        QCOMPARE(f->statusPane(DOEDIT_STATUS_ROWCOL)->text(),
                 gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", 1ULL, 1ULL));
        f->NewDocument();
        f->NewDocument();
        const QString a = file("a.do"), b = file("B.do");
        f->OpenFile(a);
        f->OpenFile(b);
        const QString untitled = gui_text_ui_core("FN_UNTITLED");
        QCOMPARE(tabTitles(f), (QStringList{untitled + ".do", untitled + "1.do", "a.do", "B.do"}));
        QCOMPARE(f->windowTitle(), gui_text_ui_core("LBL_WINDOW_DOEDIT") + " - B.do");

        struct Case {
            QString path;
            int tab;
        };
        const Case cases[] = {{a, 2}, {b, 3}, {dir.filePath("b.do"), 3}, {dir.filePath("A.DO"), 2}};
        for (const Case &c : cases) {
            f->OpenFile(c.path);
            QCOMPARE(f->ChildCount(), 4);
            QCOMPARE(f->tabClient()->currentIndex(), c.tab);
        }
        QCOMPARE(f->windowTitle(), gui_text_ui_core("LBL_WINDOW_DOEDIT") + " - a.do");

        // The main window's list of do-file editors and the last frame.
        const std::vector<QWidget *> frames = main_doedit_frames();
        QCOMPARE(frames.size(), size_t(1));
        QCOMPARE(frames.front(), f);
        QCOMPARE(gui_last_doedit_window(), f);
        QMenu list;
        QVERIFY(main_fill_popup(CMD_POPUP_DOEDIT_WINDOW, &list));
        QStringList items;
        for (QAction *a : list.actions())
            if (!a->isSeparator())
                items << a->text();
        QCOMPARE(items.mid(0, 2), (QStringList{gui_text_ui_core("WINDOW_DOEDIT_NEW"), f->windowTitle()}));
        // Its item brings the frame forward; the new-window item makes one.
        QVERIFY(main_doedit_list_item(CMD_POPUP_DOEDIT_WINDOW));
        QCOMPARE(CDoEditor::Frames().size(), size_t(2));
        QCOMPARE(CDoEditor::Frames().back()->ChildCount(), 1);

        // A file that cannot be read leaves no tab.
        f->OpenFile(dir.filePath("missing.do"));
        QCOMPARE(f->ChildCount(), 4);
        QCOMPARE(boxes.size(), 1);
    }

    // A file shown in another frame brings that frame forward without
    // changing its tab; the project manager's open looks in its own frame.
    void otherFrameForward()
    {
        CDoEditor *f1 = make();
        const QString a = file("one.do"), b = file("two.do");
        f1->OpenFile(a);
        f1->OpenFile(b);
        CDoEditor *f2 = make();
        f2->OpenFile(dir.filePath("ONE.do"));
        QCOMPARE(f2->ChildCount(), 0);
        QCOMPARE(f1->tabClient()->currentIndex(), 1);
        f2->OpenOrActivateFile(a);
        QCOMPARE(f2->ChildCount(), 1);
        QCOMPARE(f1->ChildCount(), 2);
    }

    // Closing with two modified documents asks for the active one first,
    // then the next tab; Cancel on the second keeps the frame and both tabs.
    void closeQuestions_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("firstOnDisk");
        QTest::addColumn<QByteArray>("secondOnDisk");
        const QString save = tr_ex("BTN_SAVE"), dont = tr_ex("BTN_DONT_SAVE"), cancel = tr_ex("BTN_CANCEL");
        QTest::newRow("save, cancel") << QStringList{save, cancel} << false << QByteArray("one\nedit1\n")
                                      << QByteArray("two\n");
        QTest::newRow("don't, save") << QStringList{dont, save} << true << QByteArray("one\n")
                                     << QByteArray("two\nedit2\n");
        QTest::newRow("cancel first") << QStringList{cancel} << false << QByteArray("one\n") << QByteArray("two\n");
        QTest::newRow("save both") << QStringList{save, save} << true << QByteArray("one\nedit1\n")
                                   << QByteArray("two\nedit2\n");
    }
    void closeQuestions()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, closed);
        QFETCH(QByteArray, firstOnDisk);
        QFETCH(QByteArray, secondOnDisk);
        CDoEditor *f = make();
        const QString p1 = file("c1.do", "one\n"), p2 = file("c2.do", "two\n");
        f->OpenFile(p1);
        typeInto(f->ActiveView(), "edit1");
        f->OpenFile(p2);
        typeInto(f->ActiveView(), "edit2");
        f->ActivateChild(f->Child(0));
        for (const QString &a : answers)
            presses.push_back(a);
        QPointer<CDoEditor> guard(f);
        QVERIFY(menu(f, DOEDIT_FRAME_EXIT));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxes.size(), answers.size());
        QVERIFY(boxes.front().contains("c1.do"));
        if (answers.size() > 1)
            QVERIFY(boxes.at(1).contains("c2.do"));
        QCOMPARE(guard.isNull() || !guard->isVisible(), closed);
        if (!closed)
            QCOMPARE(guard->ChildCount(), 2);
        QCOMPARE(read_all(p1), firstOnDisk);
        QCOMPARE(read_all(p2), secondOnDisk);
    }

    // Before the program ends every changed document is asked about:
    // Cancel keeps the program (0); Save and Don't Save let it go.
    void exitAsksDocuments()
    {
        CDoEditor *f = make();
        const QString p1 = file("e1.do", "one\n"), p2 = file("e2.do", "two\n");
        f->OpenFile(p1);
        f->OpenFile(p2);
        typeInto(f->Child(1), "more");
        CDoEditor *g = make();
        g->OpenFile(file("e3.do", "three\n"));
        presses = {tr_ex("BTN_DONT_SAVE")};
        QCOMPARE(gui_doedit_query_close_all(), 1);   // nothing changed in g, one in f
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(read_all(p2), QByteArray("two\n"));
        boxes.clear();
        typeInto(g->Child(0), "x");
        presses = {tr_ex("BTN_SAVE"), tr_ex("BTN_CANCEL")};
        QCOMPARE(gui_doedit_query_close_all(), 0);
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes.at(0).contains("e2.do"));
        QVERIFY(boxes.at(1).contains("e3.do"));
        QCOMPARE(read_all(p2), QByteArray("two\nmore\n"));
        presses = {tr_ex("BTN_DONT_SAVE")};
        QCOMPARE(gui_doedit_query_close_all(), 1);
        // The program's exit asks them too; Cancel keeps it running.
        boxes.clear();
        presses = {tr_ex("BTN_CANCEL")};
        QCOMPARE(gui_exit(), 0);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.front().contains("e3.do"), qPrintable(boxes.front()));   // e2 was saved
    }

    // The main window's Close All Do-file Editors: each frame closes after
    // its documents' questions; a frame the user keeps stops the rest.
    void closeAllFromMainWindow()
    {
        CDoEditor *f = make();
        f->OpenFile(file("m1.do", "a\n"));
        typeInto(f->ActiveView(), "b");
        CDoEditor *g = make();
        g->OpenFile(file("m2.do", "c\n"));
        typeInto(g->ActiveView(), "d");
        presses = {tr_ex("BTN_DONT_SAVE"), tr_ex("BTN_CANCEL")};
        main_frame_command(CMD_CLOSE_ALL_DOEDITORS);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(CDoEditor::Frames().size(), size_t(1));
        presses = {tr_ex("BTN_DONT_SAVE")};
        main_frame_command(CMD_CLOSE_ALL_DOEDITORS);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(CDoEditor::Frames().size(), size_t(0));
        QVERIFY(main_doedit_frames().empty());
    }

    // Save All without changes activates every tab once and saves nothing;
    // with changes it saves each modified document.
    void saveAll()
    {
        CDoEditor *f = make();
        const QString p1 = file("s1.do", "a\n"), p2 = file("s2.do", "b\n"), p3 = file("s3.do", "c\n");
        for (const QString &p : {p1, p2, p3})
            f->OpenFile(p);
        f->ActivateChild(f->Child(1));
        std::vector<int> seen;
        QObject watch;
        connect(f->tabClient(), &QTabWidget::currentChanged, &watch, [&seen](int i) { seen.push_back(i); });
        const QDateTime before = QFileInfo(p1).lastModified();
        QVERIFY(f->SaveAll());
        // From the active tab on, each once, back to the first: 1 (already
        // active), 2, 0.
        QCOMPARE(seen, (std::vector<int>{2, 0}));
        QCOMPARE(QFileInfo(p1).lastModified(), before);
        QVERIFY(!f->IsCommandEnabled(DOEDIT_FRAME_SAVE));

        f->ActivateChild(f->Child(0));
        typeInto(f->ActiveView(), "x");
        f->ActivateChild(f->Child(2));
        typeInto(f->ActiveView(), "z");
        QVERIFY(f->IsCommandEnabled(DOEDIT_FRAME_SAVE));
        QVERIFY(f->SaveAll());
        QCOMPARE(read_all(p1), QByteArray("a\nx\n"));
        QCOMPARE(read_all(p2), QByteArray("b\n"));
        QCOMPARE(read_all(p3), QByteArray("c\nz\n"));
        QCOMPARE(tabTitles(f), (QStringList{"s1.do", "s2.do", "s3.do"}));
    }

    // The menu bar's five menus, the toolbar's buttons in order, and the
    // New button's caption and tooltip.
    void menusAndToolbar()
    {
        CDoEditor *f = make();
        QStringList tops;
        for (QAction *a : f->menuBar()->actions())
            tops << a->text();
        QCOMPARE(tops, (QStringList{gui_text_menu("FILE"), gui_text_menu("EDIT"), gui_text_menu("VIEW"),
                                    gui_text_menu("PROJECT"), gui_text_menu("TOOLS")}));
        std::vector<int> buttons;
        for (QAction *a : f->standardToolBar()->actions())
            buttons.push_back(a->isSeparator() ? 0 : a->data().toInt());
        QCOMPARE(buttons, (std::vector<int>{57600, 57601, 38803, 57607, 0, 57636, 0, 57635, 57634, 57637, 0, 57643,
                                            57644, 0, 38773, 38784, 38777, 0, 38811, 32846}));
        QAction *nb = f->ToolbarAction(DOEDIT_FRAME_NEW);
        QCOMPARE(nb->text(), gui_text_menu("FILE_NEW_DOFILE"));
        QCOMPARE(nb->toolTip(), gui_text_ui_core("TB_FILE_NEW"));
        QCOMPARE(f->ToolbarAction(DOEDIT_FRAME_OPEN)->toolTip(), gui_text_ui_core("TB_FILE_OPEN"));
        QVERIFY(!nb->icon().isNull());
        // Every command of the tables has its menu item with its own text.
        struct Item {
            int id;
            const char *key;
        };
        const Item items[] = {{33357, "FILE_NEW_PROJECT"}, {38804, "FILE_SAVEALL"},   {32851, "EDIT_DELETE_LINE"},
                              {32770, "EDIT_BALANCE_BRACES"}, {33416, "EDIT_CONVERT_UTF8"},
                              {33381, "VIEW_SHOW_PROJECT_MANAGER"}, {59393, "VIEW_SHOW_STATUSBAR"},
                              {33366, "PROJECT_REMOVE_FROM_PROJECT"}, {32849, "TOOLS_EXECUTE_TO_BOTTOM"},
                              {38792, "EDIT_PREFERENCES"}};
        for (const Item &i : items) {
            QAction *a = f->MenuAction(i.id);
            QVERIFY2(a, i.key);
            // The item's text, then the key it answers to when it has one.
            QCOMPARE(a->text().section(QLatin1Char('\t'), 0, 0), gui_text_menu(i.key));
        }
        QCOMPARE(f->MenuAction(32851)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl+Shift+L"));
        // The customise sheet's categories: the popups without "&", then
        // "All Commands" and "New Menu".
        const auto cats = f->CustomizeCategories();
        QCOMPARE(cats.size(), size_t(7));
        QCOMPARE(cats[0].name, gui_text_menu("FILE").remove('&'));
        QCOMPARE(cats[5].name, QStringLiteral("All Commands"));
        QVERIFY(std::any_of(cats[4].commands.begin(), cats[4].commands.end(),
                            [](QAction *a) { return a->data().toInt() == DOEDIT_ID_EXECUTE; }));
    }

    // Enabled and checked states by the state of the frame.
    void updateRules()
    {
        CDoEditor *f = make();
        struct Rule {
            int id;
            bool enabled;
        };
        const Rule empty[] = {{DOEDIT_FRAME_SAVE, false}, {DOEDIT_FRAME_SAVE_AS, false}, {DOEDIT_FRAME_SAVE_ALL, false},
                              {DOEDIT_FRAME_RECENT_FILE, true}, {DOEDIT_FRAME_CLOSE_PROJECT, false},
                              {DOEDIT_FRAME_SAVE_PROJECT, false}, {DOEDIT_FRAME_COLUMN_HEADERS, false},
                              {PROJ_CMD_REMOVE, false}, {PROJ_CMD_ADD_NEW_GROUP, false}, {DOEDIT_ID_EXECUTE, false},
                              {DOEDIT_FRAME_NEW, true}, {DOEDIT_FRAME_OPEN, true}};
        f->UpdateCommandUI();
        for (const Rule &r : empty) {
            QCOMPARE(f->IsCommandEnabled(r.id), r.enabled);
            QCOMPARE(f->MenuAction(r.id)->isEnabled(), r.enabled);
        }
        f->OpenFile(file("u.do"));
        const Rule opened[] = {{DOEDIT_FRAME_SAVE, false}, {DOEDIT_FRAME_SAVE_AS, true}, {DOEDIT_FRAME_SAVE_ALL, true},
                               {DOEDIT_ID_EXECUTE, true}, {DOEDIT_CMD_UNDO, false}};
        for (const Rule &r : opened)
            QCOMPARE(f->MenuAction(r.id)->isEnabled(), r.enabled);
        typeInto(f->ActiveView(), "more");
        QVERIFY(f->MenuAction(DOEDIT_FRAME_SAVE)->isEnabled());
        QVERIFY(f->ToolbarAction(DOEDIT_FRAME_SAVE)->isEnabled());
        QVERIFY(f->MenuAction(DOEDIT_CMD_UNDO)->isEnabled());

        // Checked items follow the view and the frame.
        QVERIFY(f->MenuAction(DOEDIT_FRAME_STATUS_BAR)->isChecked());
        QVERIFY(menu(f, DOEDIT_FRAME_STATUS_BAR));
        QVERIFY(f->statusBar()->isHidden());
        QVERIFY(!f->MenuAction(DOEDIT_FRAME_STATUS_BAR)->isChecked());
        QVERIFY(!f->MenuAction(DOEDIT_CMD_SHOW_WHITESPACE)->isChecked());
        QVERIFY(menu(f, DOEDIT_CMD_SHOW_WHITESPACE));
        QVERIFY(f->MenuAction(DOEDIT_CMD_SHOW_WHITESPACE)->isChecked());
        QCOMPARE(f->ActiveView()->Send(SB::SCI_GETVIEWWS), 1L);

        // Show project manager with no project: panes the first time, gone
        // the second; the column-header command follows the pane.
        QVERIFY(!f->Pane(DOEDIT_PANE_PROJECT));
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));
        QVERIFY(f->Pane(DOEDIT_PANE_PROJECT));
        QVERIFY(f->Pane(DOEDIT_PANE_PROPERTIES));
        QCOMPARE(f->Pane(DOEDIT_PANE_PROJECT)->windowTitle(), gui_text_ui_core("LBL_WINDOW_PROJECT"));
        QCOMPARE(f->Pane(DOEDIT_PANE_PROPERTIES)->windowTitle(), gui_text_ui_core("LBL_WINDOW_PROPERTIES"));
        QCOMPARE(f->Pane(DOEDIT_PANE_PROJECT)->widget(), f->projectPane());
        QVERIFY(f->MenuAction(DOEDIT_FRAME_COLUMN_HEADERS)->isEnabled());
        QVERIFY(f->MenuAction(DOEDIT_FRAME_SHOW_PROJECT_MANAGER)->isChecked());
        const bool hidden = f->projectPane()->tree()->isHeaderHidden();
        QVERIFY(menu(f, DOEDIT_FRAME_COLUMN_HEADERS));
        QCOMPARE(f->projectPane()->tree()->isHeaderHidden(), !hidden);
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));
        QVERIFY(!f->Pane(DOEDIT_PANE_PROJECT));
        QVERIFY(!f->Pane(DOEDIT_PANE_PROPERTIES));
        QVERIFY(!f->MenuAction(DOEDIT_FRAME_COLUMN_HEADERS)->isEnabled());
        // The pane window stays with the frame for the next time.
        QCOMPARE(f->projectPane()->parentWidget(), f);
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));
        QCOMPARE(f->Pane(DOEDIT_PANE_PROJECT)->widget(), f->projectPane());
    }

    // The project panes' layout: a floated pane comes back floated in the
    // next frame; the options sheet's reset puts every frame's panes back
    // to the layout they were built with.
    void paneLayout()
    {
        CDoEditor *f = make();
        f->ShowProjectPane();
        QDockWidget *p = f->Pane(DOEDIT_PANE_PROJECT);
        QVERIFY(p && !p->isFloating());
        QCOMPARE(f->dockWidgetArea(p), Qt::LeftDockWidgetArea);
        p->setFloating(true);
        f->SavePaneLayout();
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));   // saved and gone
        QVERIFY(!f->Pane(DOEDIT_PANE_PROJECT));
        CDoEditor *g = make();
        g->ShowProjectPane();
        QVERIFY(g->Pane(DOEDIT_PANE_PROJECT)->isFloating());
        QVERIFY(doedit_options_hooks.restore_project_layout);
        doedit_options_hooks.restore_project_layout();
        QVERIFY(!g->Pane(DOEDIT_PANE_PROJECT)->isFloating());
        QCOMPARE(g->dockWidgetArea(g->Pane(DOEDIT_PANE_PROJECT)), Qt::LeftDockWidgetArea);
        QCOMPARE(g->Pane(DOEDIT_PANE_PROJECT)->windowTitle(), gui_text_ui_core("LBL_WINDOW_PROJECT"));
    }

    // Preferences opens the options sheet over the frame.
    void preferences()
    {
        CDoEditor *f = make();
        QString title;
        qt_when_modal([&title](QWidget *w) {
            title = w->windowTitle();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        });
        QVERIFY(menu(f, DOEDIT_FRAME_PREFERENCES));
        QCOMPARE(title, gui_text_ui_ex("PREFS_DOEDIT_TITLE"));
    }

    // The accelerator table: keys and their commands.
    void acceleratorTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("command");
        const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier, K = Qt::KeypadModifier;
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << C << 57600;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << C << 57601;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << C << 38803;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (C | S) << 38810;
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << A << 57643;
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << S << 57635;
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << C << 57634;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << S << 57637;
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << C << 32850;
        QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << (C | S) << 32851;
        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << 57640;
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << S << 57640;
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << C << 32769;
        QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << C << 32852;
        QTest::newRow("Ctrl+Shift+/ as ?") << int(Qt::Key_Question) << (C | S) << 32853;
        QTest::newRow("Ctrl+Shift+\\ as |") << int(Qt::Key_Bar) << (C | S) << 32854;
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << C << 38798;
        QTest::newRow("Ctrl+Shift+U") << int(Qt::Key_U) << (C | S) << 38796;
        QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << C << 38773;
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << 38777;
        QTest::newRow("Ctrl+pad +") << int(Qt::Key_Plus) << (C | K) << 33393;
        QTest::newRow("Ctrl+pad /") << int(Qt::Key_Slash) << (C | K) << 33395;
        QTest::newRow("Ctrl+pad 5 as Ctrl+5") << int(Qt::Key_5) << (C | K) << 32769;
        QTest::newRow("Ctrl+Shift+8") << int(Qt::Key_Asterisk) << (C | S) << 38791;
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << C << 32846;
        QTest::newRow("Ctrl+Shift+D") << int(Qt::Key_D) << (C | S) << 32849;
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << C << 32847;
        QTest::newRow("Ctrl+Alt+D") << int(Qt::Key_D) << (C | A) << 32855;
        QTest::newRow("F6") << int(Qt::Key_F6) << 0 << 57680;
        QTest::newRow("Shift+F6") << int(Qt::Key_F6) << S << 57681;
        QTest::newRow("F9") << int(Qt::Key_F9) << 0 << 38774;
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << C << 32768;
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (C | S) << 32768;
        QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << (C | S) << 32768;
        QTest::newRow("Ctrl+Shift+6 as ^") << int(Qt::Key_AsciiCircum) << (C | S) << 32768;
        QTest::newRow("plain letter") << int(Qt::Key_D) << 0 << 0;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << C << 0;
        QTest::newRow("pad + without Ctrl") << int(Qt::Key_Plus) << K << 0;
    }
    void acceleratorTable()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, command);
        QCOMPARE(doedit_accelerator_command(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key))), command);
    }

    // Real keys in the text: the frame's table wins over the editing
    // component's own bindings.
    void keysReachTheFrame()
    {
        CDoEditor *f = make();
        f->activateWindow();
        f->OpenFile(file("k.do", "first line\nsecond\n"));
        DoEditView *v = f->ActiveView();
        v->setFocus();
        QTest::qWait(20);
        // Ctrl+L selects the line (the component would cut it).
        QTest::keyClick(v, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(v->selectedText(), QStringLiteral("first line"));
        QCOMPARE(QString::fromStdString(v->AllText()), QStringLiteral("first line\nsecond\n"));
        // Ctrl+Shift+Z does nothing at all.
        QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QString::fromStdString(v->AllText()), QStringLiteral("first line\nsecond\n"));
        // Ctrl+D runs the selected line with do.
        qt_keys_drained();
        QTest::keyClick(v, Qt::Key_D, Qt::ControlModifier);
        const std::string typed = qt_keys_drained();
        QVERIFY2(typed.rfind("do ", 0) == 0, typed.c_str());
        QCOMPARE(typed.back(), '\r');
        // Ctrl+N a new tab, even with an untitled one open.
        QTest::keyClick(v, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(f->ActiveView(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f->ChildCount(), 3);
        // Plain typing still reaches the text.
        QTest::keyClicks(f->ActiveView(), "ab");
        QCOMPARE(QString::fromStdString(f->ActiveView()->AllText()), QStringLiteral("ab"));
        // The project pane's search box keeps its own editing keys.
        f->ShowProjectPane();
        QLineEdit *search = f->projectPane()->searchEdit();
        search->setText(QStringLiteral("abc"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(search->selectedText(), QStringLiteral("abc"));
        QCOMPARE(f->ActiveView()->selectedText(), QString());
    }

    // The view's own rules decide its commands in the frame's menus and keys:
    // a command that needs a selection or a text is greyed without one, Find
    // Next waits for a search, and the run commands are held while the
    // kernel is inside a programmed dialog.
    void viewRulesInMenusAndKeys()
    {
        CDoEditor *f = make();
        f->activateWindow();
        doedit_find_close();
        doedit_last_search = doedit_last_search_t();
        f->OpenFile(file("rules.do", "display 1\n"));
        DoEditView *v = f->ActiveView();
        QVERIFY(v);
        v->setFocus();
        struct Rule {
            const char *what;
            int id;
            bool empty, text, selected;   // enabled: no text, text, a selection
        };
        const Rule rules[] = {
            {"upper case", DOEDIT_CMD_UPPERCASE, false, false, true},
            {"lower case", DOEDIT_CMD_LOWERCASE, false, false, true},
            {"add block comment", DOEDIT_CMD_ADD_BLOCK_COMMENT, false, false, true},
            {"remove block comment", DOEDIT_CMD_REMOVE_BLOCK_COMMENT, false, true, true},
            {"match brace", DOEDIT_CMD_MATCH_BRACE, false, true, true},
            {"balance braces", DOEDIT_CMD_BALANCE_BRACES, false, true, true},
            {"shift right", DOEDIT_CMD_SHIFT_RIGHT, false, true, true},
            {"shift left", DOEDIT_CMD_SHIFT_LEFT, false, true, true},
            {"reindent", DOEDIT_CMD_REINDENT, false, true, true},
            {"select line", DOEDIT_CMD_SELECT_LINE, false, true, true},
            {"delete line", DOEDIT_CMD_DELETE_LINE, false, true, true},
            {"find next, no search yet", DOEDIT_CMD_FIND_NEXT, false, false, false},
            {"toggle comment", DOEDIT_CMD_TOGGLE_COMMENT, true, true, true},
            {"execute", DOEDIT_ID_EXECUTE, false, true, true},
        };
        const auto check = [&](const char *state, bool Rule::*column) {
            f->UpdateCommandUI();
            for (const Rule &r : rules) {
                QAction *a = f->MenuAction(r.id);
                QVERIFY2(a, r.what);
                QVERIFY2(a->isEnabled() == r.*column, qPrintable(QStringLiteral("%1 with %2").arg(
                                                          QString::fromLatin1(r.what), QString::fromLatin1(state))));
            }
        };
        v->SendScintilla(SB::SCI_SETEMPTYSELECTION, 0UL);
        check("text", &Rule::text);
        v->SendScintilla(SB::SCI_SETSEL, 0UL, 7L);
        check("a selection", &Rule::selected);
        QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_Delete);
        QCOMPARE(v->SendScintilla(SB::SCI_GETLENGTH), 0L);
        check("no text", &Rule::empty);

        // F3 before any search: nothing happens.
        typeInto(v, "display 2\n");
        QTest::keyClick(v, Qt::Key_F3);
        QCOMPARE(doedit_find_dialog(), nullptr);
        // After a search it is enabled.
        doedit_last_search.find = QStringLiteral("display");
        doedit_last_search.any = true;
        f->UpdateCommandUI();
        QVERIFY(f->MenuAction(DOEDIT_CMD_FIND_NEXT)->isEnabled());

        // A programmed dialog on screen holds Ctrl+D and the Tools items.
        qt_keys_drained();
        winpoll.window_dialog = 1;
        f->UpdateCommandUI();
        const int runs[] = {DOEDIT_ID_EXECUTE, DOEDIT_ID_EXECUTE_TO_BOTTOM, DOEDIT_ID_EXECUTE_QUIETLY, DOEDIT_ID_INCLUDE};
        for (int id : runs)
            QVERIFY(!f->MenuAction(id)->isEnabled());
        QTest::keyClick(v, Qt::Key_D, Qt::ControlModifier);
        const std::string held = qt_keys_drained();
        winpoll.window_dialog = 0;
        QVERIFY2(held.empty(), held.c_str());
        f->UpdateCommandUI();
        for (int id : runs)
            QVERIFY(f->MenuAction(id)->isEnabled());
        doedit_last_search = doedit_last_search_t();
    }

    // The recent do-files: the popup is enabled when empty and says so; a
    // deleted file leaves the list after one attempt; an existing one opens
    // and goes to the top.
    void recentDoFiles()
    {
        CKrRecentFileList *list = gui_recent_list(GUI_RECENT_DOFILES);
        QVERIFY(list);
        list->SetEntries({});
        CDoEditor *f = make();
        QAction *recent = f->MenuAction(DOEDIT_FRAME_RECENT_FILE);
        QVERIFY(recent && recent->menu());
        QVERIFY(recent->isEnabled());
        // (the list as it fills when opened from the menu bar)
        QVERIFY(ui_click_menu_item(f->menuBar(), recent));
        ui_close_menus();
        QCOMPARE(recent->menu()->actions().size(), 1);
        QCOMPARE(recent->menu()->actions().front()->text(), gui_text_menu("ITEM_NONE"));

        const QString kept = file("kept.do"), gone = dir.filePath("gone.do");
        list->SetEntries({gone, kept});
        // (the list as it fills when opened from the menu bar)
        QVERIFY(ui_click_menu_item(f->menuBar(), recent));
        ui_close_menus();
        QCOMPARE(recent->menu()->actions().size(), 2);
        QCOMPARE(recent->menu()->actions().at(1)->data().toInt(), DOEDIT_FRAME_RECENT_FILE + 1);
        QVERIFY(recent_entry(f, DOEDIT_FRAME_RECENT_FILE, 0));   // gone.do
        QCOMPARE(list->entries(), QStringList{kept});
        QCOMPARE(f->ChildCount(), 0);
        list->SetEntries({file("other.do"), kept});
        QVERIFY(recent_entry(f, DOEDIT_FRAME_RECENT_FILE, 1));
        QCOMPARE(f->ChildCount(), 1);
        QCOMPARE(list->entries().front(), kept);
        // Opening it again from the list only brings it forward.
        f->NewDocument();
        QVERIFY(recent_entry(f, DOEDIT_FRAME_RECENT_FILE, 0));
        QCOMPARE(f->ChildCount(), 2);
        QCOMPARE(f->tabClient()->currentIndex(), 0);
        // A save under a new name enters the list.
        f->ActivateChild(f->Child(1));
        chosen.push_back({dir.filePath("saved.do").toStdString()});
        typeInto(f->ActiveView(), "x");
        QVERIFY(f->SaveActiveAs());
        QCOMPARE(list->entries().front(), dir.filePath("saved.do"));
    }

    // doedit with a file, twice, goes through the window services: one
    // frame, the file's tab; doedit with a quote-worthy name.
    void doeditCommand()
    {
        const QString a = file("cmd one.do", "display 2\n");
        gui_submit_command_text("doedit \"" + a.toStdString() + "\"");
        qt_run_queued_lines();
        QCOMPARE(CDoEditor::Frames().size(), size_t(1));
        CDoEditor *f = CDoEditor::Frames().front();
        QCOMPARE(f->ActiveDocument()->PathName(), a);
        gui_submit_command_text("doedit \"" + a.toStdString() + "\"");
        qt_run_queued_lines();
        QCOMPARE(CDoEditor::Frames().size(), size_t(1));
        QCOMPARE(f->ChildCount(), 1);
        // A do-file dropped on the main window opens by its kind, through
        // the same seam.
        const QString b = file("by kind.do");
        QWidget *out = nullptr;
        QVERIFY(gui_open_file_by_kind(b.toUtf8().constData(), 1, &out));
        auto *byKind = qobject_cast<CDoEditor *>(out);
        QVERIFY(byKind && byKind != f);
        QCOMPARE(byKind->ActiveDocument()->PathName(), b);
        QCOMPARE(CDoEditor::Frames().size(), size_t(2));
        // doedit alone: a new frame with an untitled document.
        gui_submit_command_text("doedit");
        qt_run_queued_lines();
        QCOMPARE(CDoEditor::Frames().size(), size_t(3));
        QCOMPARE(CDoEditor::Frames().back()->ChildCount(), 1);
        QVERIFY(CDoEditor::Frames().back()->ActiveDocument()->PathName().isEmpty());
    }

    // Files dropped on the text open as tabs (a project file as the
    // project) instead of landing in the text.
    void dropOnView()
    {
        CDoEditor *f = make();
        f->OpenFile(file("target.do", "keep\n"));
        DoEditView *v = f->ActiveView();
        const QString d1 = file("drop1.do"), d2 = file("drop2.ado");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(d1), QUrl::fromLocalFile(d2)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &drop);
        QCOMPARE(tabTitles(f), (QStringList{"target.do", "drop1.do", "drop2.ado"}));
        QCOMPARE(QString::fromStdString(v->AllText()), QStringLiteral("keep\n"));
        // Dropped on the frame itself.
        const QString d3 = file("drop3.do");
        f->DropFiles({d3, d1});
        QCOMPARE(f->ChildCount(), 4);
        QCOMPARE(f->tabClient()->currentIndex(), 1);
    }

    // The Open dialog with three files, one of them a project: two tabs,
    // the project in the frame, openFolder the last document's folder.
    void openDialogWithProject()
    {
        if (!java)
            QSKIP("no Java runtime");
        QDir(dir.path()).mkpath("sub");
        QDir(dir.path()).mkpath("proj");
        const QString d1 = file("sub/o1.do"), d2 = file("o2.do");
        const QString proj = dir.filePath("proj/p.krpr");
        {
            auto *tmp = new CKrProjectManager;
            QCOMPARE(tmp->NewProject(proj), 0);
            tmp->project->SaveProject();
            tmp->CloseProject(true);
            delete tmp;
        }
        CDoEditor *f = make();
        chosen.push_back({d1.toStdString(), proj.toStdString(), d2.toStdString()});
        QVERIFY(menu(f, DOEDIT_FRAME_OPEN));
        QCOMPARE(dialogs, 1);
        QCOMPARE(tabTitles(f), (QStringList{"o1.do", "o2.do"}));
        QVERIFY(f->projectPane()->project);
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), proj));
        QVERIFY(f->Pane(DOEDIT_PANE_PROJECT));
        QCOMPARE(f->openFolder, dir.path());
        QCOMPARE(gui_recent_list(GUI_RECENT_PROJECTS)->entries().front(), proj);
        // The project again in this frame: nothing happens.
        const int id = f->ProjectId();
        QCOMPARE(f->OpenProject(proj), 1);
        QCOMPARE(f->ProjectId(), id);
        // Another frame asked for it brings this one forward.
        CDoEditor *g = make();
        QCOMPARE(g->OpenProject(proj), 1);
        QVERIFY(!g->projectPane()->project);
        QCOMPARE(gui_doedit_find_by_path(proj), f);
        // Close Project is enabled while the project is in use.
        QCOMPARE(f->IsCommandEnabled(DOEDIT_FRAME_CLOSE_PROJECT), java_projects_isInUse(f->ProjectId()) > 0);
        // Show project manager does nothing while the project is in use; a
        // failed call (negative) counts as not in use and hides the panes.
        doedit_frame_hooks.is_in_use = [](int) { return 1; };
        QVERIFY(f->IsCommandEnabled(DOEDIT_FRAME_CLOSE_PROJECT));
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));
        QVERIFY(f->Pane(DOEDIT_PANE_PROJECT));
        doedit_frame_hooks.is_in_use = [](int) { return -5101; };
        QVERIFY(!f->IsCommandEnabled(DOEDIT_FRAME_CLOSE_PROJECT));
        QVERIFY(menu(f, DOEDIT_FRAME_SHOW_PROJECT_MANAGER));
        QVERIFY(!f->Pane(DOEDIT_PANE_PROJECT));
        doedit_frame_hooks.is_in_use = nullptr;
    }

    // Open Project while a changed project is open: Cancel keeps it, Don't
    // Save opens the new one; an invalid file says so and answers 0.
    void openProjectQuestions()
    {
        if (!java)
            QSKIP("no Java runtime");
        const QString p1 = dir.filePath("q1.krpr"), p2 = dir.filePath("q2.krpr");
        for (const QString &p : {p1, p2}) {
            QFile::remove(p);
            auto *tmp = new CKrProjectManager;
            QCOMPARE(tmp->NewProject(p), 0);
            tmp->project->SaveProject();
            tmp->CloseProject(true);
            delete tmp;
        }
        CDoEditor *f = make();
        QCOMPARE(f->OpenProject(p1), 1);
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), p1));
        doedit_frame_hooks.is_dirty = [](int) { return 1; };
        presses = {tr_ex("BTN_CANCEL")};
        QCOMPARE(f->OpenProject(p2), 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front(), tr_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE_NEW_1.WIN"));
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), p1));
        presses = {tr_ex("BTN_DONT_SAVE")};
        QCOMPARE(f->OpenProject(p2), 1);
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), p2));
        // A project neither in use nor changed is not asked about, and the
        // new one replaces it (the pane holds one project).
        doedit_frame_hooks.is_dirty = [](int) { return 0; };
        doedit_frame_hooks.is_in_use = [](int) { return 0; };
        boxes.clear();
        QCOMPARE(f->OpenProject(p1), 1);
        QVERIFY(boxes.isEmpty());
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), p1));
        doedit_frame_hooks.is_in_use = nullptr;
        doedit_frame_hooks.is_dirty = nullptr;

        // Not a project file.
        const QString bad = file("bad.krpr", "<html>no</html>\n");
        CDoEditor *g = make();
        boxes.clear();
        QCOMPARE(g->OpenProject(bad), 0);
        QCOMPARE(boxes, QStringList{tr_ex("DOEDIT_PROJECT_MSGBOX_FAILED_TO_OPEN_INVALID_1")});
        QVERIFY(!g->projectPane()->project);
        // Through the recent list it leaves the list.
        CKrRecentFileList *rp = gui_recent_list(GUI_RECENT_PROJECTS);
        rp->SetEntries({bad, p1});
        QVERIFY(recent_entry(g, DOEDIT_FRAME_RECENT_PROJECT, 0));
        QCOMPARE(rp->entries(), QStringList{p1});
    }

    // New Project on an existing name asks again until a new one is given.
    void newProjectAsksAgain()
    {
        if (!java)
            QSKIP("no Java runtime");
        const QString taken = file("taken.krpr", "x");
        const QString fresh = dir.filePath("fresh");
        QFile::remove(fresh + ".krpr");
        CDoEditor *f = make();
        chosen.push_back({taken.toStdString()});
        chosen.push_back({fresh.toStdString()});
        QVERIFY(menu(f, DOEDIT_FRAME_NEW_PROJECT));
        QCOMPARE(dialogs, 2);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.front().contains("The project file " + taken + " already exists. Choose another name."));
        QVERIFY(f->projectPane()->project);
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), fresh + ".krpr"));
        QVERIFY(f->Pane(DOEDIT_PANE_PROJECT));
        // A cancelled dialog stops without a project.
        CDoEditor *g = make();
        dialogs = 0;
        QVERIFY(menu(g, DOEDIT_FRAME_NEW_PROJECT));
        QCOMPARE(dialogs, 1);
        QVERIFY(!g->projectPane()->project);
    }

    // Exit with a changed project and no documents asks only about the
    // project; doedit and projmanager with a project file open it in a
    // frame's project manager; an item of the project opens as a tab.
    void projectThroughCommands()
    {
        if (!java)
            QSKIP("no Java runtime");
        const QString proj = dir.filePath("cmd.krpr");
        QFile::remove(proj);
        gui_submit_command_text("projmanager \"" + proj.toStdString() + "\"");
        qt_run_queued_lines();
        QCOMPARE(CDoEditor::Frames().size(), size_t(1));
        CDoEditor *f = CDoEditor::Frames().front();
        QVERIFY(f->projectPane()->project);
        QVERIFY(gui_same_path(f->projectPane()->GetProjectPath(), proj));
        // doedit on the same project brings the frame forward.
        gui_submit_command_text("doedit \"" + proj.toStdString() + "\"");
        qt_run_queued_lines();
        QCOMPARE(CDoEditor::Frames().size(), size_t(1));
        // An item opened by the pane lands in its frame.
        const QString item = file("item.do");
        gui_doedit_open_file(item.toUtf8().constData(), "", GUI_DOEDIT_OPEN_ITEM);
        QCOMPARE(f->ChildCount(), 1);
        proj_frame_hooks.open_or_activate(f, item);
        QCOMPARE(f->ChildCount(), 1);

        // Exit: the documents are unchanged, so only the project is asked.
        QVERIFY(menu(f, DOEDIT_FRAME_CLOSE));
        QCOMPARE(f->ChildCount(), 0);
        CKrProjectManager *pane = f->projectPane();
        pane->tree()->selectionModel()->select(pane->tree()->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pane->AddNewGroup();
        QVERIFY(java_projects_isDirty(f->ProjectId()) > 0);
        boxes.clear();
        presses = {tr_ex("BTN_CANCEL")};
        QPointer<CDoEditor> guard(f);
        QVERIFY(menu(f, DOEDIT_FRAME_EXIT));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard.isNull() && guard->isVisible());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(f->projectPane()->project);
        // Don't Save closes the frame.
        presses = {tr_ex("BTN_DONT_SAVE")};
        QVERIFY(menu(f, DOEDIT_FRAME_EXIT));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull() || !guard->isVisible());
    }
};

QTEST_MAIN(DoEditFrameTest)
#include "doedit_frame_test.moc"
