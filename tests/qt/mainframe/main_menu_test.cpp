// The main menu bar on the offscreen platform: its menus and items by id
// and text, the window layer's table of named menus, the empty User
// submenus, the popups filled as they open (recent files, preference sets,
// window lists), the routing of a chosen item, the customisation
// categories and the Data Editor's bar.
// The texts' cache names a member "slots", which Qt's keywords would take.
#include "kernel/interp/settings/l10n_texts.h"

#include <QtTest>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>

#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/window/menu_table.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/panes/recent_list.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard()
    {
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
        f = main_frame_create();
        gui_build_main_menu(f);
    }
    ~frame_guard() { main_frame_destroy(); }
    // On screen, so that its menus can be clicked.
    bool shown()
    {
        f->show();
        f->activateWindow();
        return QTest::qWaitForWindowExposed(f);
    }
};

// The menu (by object name) that holds the item of the id, or "".
QString holder_of(QAction *a)
{
    for (QObject *p = a ? a->parent() : nullptr; p; p = p->parent())
        if (auto *m = qobject_cast<QMenu *>(p); m && !m->objectName().isEmpty())
            return m->objectName();
    return {};
}

QMenu *named(const char *name) { return static_cast<QMenu *>(menu_table_find(name)); }

// Opens a popup as the user would: its contents are made as it shows.
QStringList open_popup(QMenu *m)
{
    emit m->aboutToShow();
    QStringList out;
    for (QAction *a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

std::vector<std::pair<int, QString>> routed;

}  // namespace

class MainMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The whole kernel, Results stream included, so that a log command
        // opens a log as in the program.
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "main_menu_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    }
    void barMenus();
    void items_data();
    void items();
    void menuTable();
    void emptyUserSubmenus();
    void rebuildKeepsIds();
    void rebuildFromItsOwnItem();
    void languageChangesCaptions();
    void recentFilesPopup();
    void popupsWithoutLists_data();
    void popupsWithoutLists();
    void chosenItemsAreRouted();
    void categories();
    void dataEditorBar();
    void noFrameNoMenus();
};

void MainMenuTest::barMenus()
{
    frame_guard g;
    QStringList got;
    for (QAction *a : g.f->menuBar()->actions())
        got << a->text();
    QStringList want;
    for (const char *k : {"FILE", "EDIT", "DATA", "GRAPHICS", "STATISTICS", "USER", "WINDOW", "HELP"})
        want << gui_text_menu(k);
    QCOMPARE(got, want);
    // The texts come from the catalogue, not the keys.
    QCOMPARE(got.first(), QStringLiteral("&File"));
}

void MainMenuTest::items_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("greyed");
    // The key shown beside the item (the one the focused window answers).
    QTest::addColumn<QString>("shown");
    QTest::newRow("open") << 160 << "FILE_OPEN" << "krFile" << false << "";
    QTest::newRow("save") << 46 << "FILE_SAVE" << "krFile" << false << "";
    QTest::newRow("save as") << 162 << "FILE_SAVEAS" << "krFile" << false << "";
    QTest::newRow("change dir") << 110 << "FILE_CWD" << "krFile" << false << "";
    QTest::newRow("log begin (File > Log)") << 92 << "FILE_LOG_BEGIN" << "krFile" << false << "";
    QTest::newRow("log translate") << 97 << "FILE_LOG_TRANSLATE" << "krFile" << false << "";
    QTest::newRow("print popup") << 35999 << "FILE_PRINT_M" << "krFile" << false << "";
    QTest::newRow("recent files popup") << 8200 << "FILE_RECENT_FILES" << "krFile" << false << "";
    QTest::newRow("exit") << 142 << "FILE_EXIT" << "krFile" << false << "";
    QTest::newRow("copy") << 147 << "EDIT_COPY" << "krEdit" << true << "Ctrl+C";
    QTest::newRow("copy table") << 136 << "EDIT_COPY_TABLE" << "krEdit" << true << "Ctrl+Shift+C";
    QTest::newRow("copy html") << 172 << "EDIT_COPY_HTML" << "krEdit" << true << "Ctrl+Alt+Shift+C";
    QTest::newRow("copy picture") << 164 << "EDIT_COPY_PICTURE" << "krEdit" << true << "";
    QTest::newRow("paste") << 148 << "EDIT_PASTE" << "krEdit" << true << "Ctrl+V";
    QTest::newRow("select all") << 32881 << "EDIT_SELECT_ALL" << "krEdit" << true << "Ctrl+A";
    QTest::newRow("clear results") << 103 << "EDIT_CLEAR_RESULTS_WINDOW" << "krEdit" << false << "";
    QTest::newRow("find next") << 57640 << "EDIT_FIND_NEXT" << "krEdit" << false << "";
    QTest::newRow("general prefs") << 63488 << "EDIT_PREFERENCES_GENERAL" << "krPrefs" << false << "";
    QTest::newRow("language") << 297 << "EDIT_UI_LANGUAGE" << "krPrefs" << false << "";
    QTest::newRow("load set popup") << 6998 << "EDIT_PREFERENCES_LOAD_PREF" << "krPrefs" << false << "";
    QTest::newRow("delete set popup") << 6997 << "EDIT_PREFERENCES_DELETE_PREF" << "krPrefs" << false << "";
    QTest::newRow("file assoc") << 171 << "EDIT_PREFERENCES_RESET_FILE_ASSOC" << "krPrefs" << false << "";
    QTest::newRow("command") << 154 << "WINDOW_COMMAND" << "krWindow" << false << "";
    QTest::newRow("properties") << 60042 << "WINDOW_PROPERTIES" << "krWindow" << false << "";
    QTest::newRow("graphs popup") << 35799 << "WINDOW_GRAPH" << "krWindow" << false << "";
    QTest::newRow("do-file editors popup") << 35400 << "WINDOW_DOFILE_EDITOR" << "krWindow" << false << "";
    QTest::newRow("variables manager") << 269 << "WINDOW_VARIABLES_MANAGER" << "krWindow" << false << "";
    QTest::newRow("pdf doc") << 117 << "HELP_PDF_DOC" << "krHelp" << false << "";
    QTest::newRow("resources") << 345 << "HELP_RESOURCES" << "krHelp" << false << "";
    QTest::newRow("about") << 146 << "HELP_ABOUT" << "krHelp" << false << "";
}

void MainMenuTest::items()
{
    QFETCH(int, id);
    QFETCH(QString, key);
    QFETCH(QString, menu);
    QFETCH(bool, greyed);
    QFETCH(QString, shown);
    frame_guard g;
    QAction *a = main_menu_find(id);
    QVERIFY2(a, qPrintable(key));
    QCOMPARE(a->text(), gui_text_menu(key.toLatin1().constData()) + (shown.isEmpty() ? QString() : "\t" + shown));
    QVERIFY(a->text() != key);
    QCOMPARE(holder_of(a), menu);
    QCOMPARE(a->isEnabled(), !greyed);
}

void MainMenuTest::menuTable()
{
    frame_guard g;
    std::vector<std::string> names;
    for (const menu_table_entry &e : menu_table.entries)
        names.push_back(e.name);
    // A menu goes in once it is built, so the submenus inside File and
    // Edit come before them.
    const std::vector<std::string> want = {"sysmenu",    "krImport",       "krExport",         "krFile",   "krPrefs",
                                           "krEdit",     "krData",         "krGraphics",       "krStatistics",
                                           "krUser",     "krUserData",     "krUserGraphics",   "krUserStatistics",
                                           "krWindow",   "krHelp"};
    QCOMPARE(names, want);
    QCOMPARE(menu_table.entries[0].kind, (int)MENU_ENTRY_BAR);
    QCOMPARE(menu_table.entries[0].menu, (void *)g.f->findChild<QMenu *>("sysmenu"));
    // The built-in menus (and the menu-definition file) lie before the mark.
    QCOMPARE(menu_table.mark, menu_table_count());
    // A named submenu sits in its parent under the key's text.
    QMenu *imp = named("krImport");
    QVERIFY(imp);
    QCOMPARE(imp->menuAction()->text(), gui_text_menu("FILE_IMPORT"));
    QVERIFY(named("krFile")->actions().contains(imp->menuAction()));
    QVERIFY(named("krUser")->actions().contains(named("krUserGraphics")->menuAction()));
    QCOMPARE(user_menu_append(nullptr, imp, "x", "krX"), 198);
}

void MainMenuTest::emptyUserSubmenus()
{
    frame_guard g;
    for (const char *name : {"krUserData", "krUserGraphics", "krUserStatistics"}) {
        QMenu *m = named(name);
        QVERIFY(m);
        QCOMPARE(m->actions().size(), 1);
        QCOMPARE(m->actions()[0]->text(), gui_text_menu("ITEM_NONE"));
        QVERIFY(!m->actions()[0]->isEnabled());
    }
    // Data, Graphics and Statistics of the bar itself stay empty.
    QVERIFY(named("krData")->actions().isEmpty());
    // An item added to one submenu: the next update marks only the others
    // (and never twice).
    named("krUserGraphics")->clear();
    named("krUserGraphics")->addAction(QStringLiteral("My graph"))->setData(20001);
    g.f->UpdateUserMenus();
    QCOMPARE(named("krUserGraphics")->actions().size(), 1);
    QCOMPARE(named("krUserGraphics")->actions()[0]->text(), QStringLiteral("My graph"));
    QCOMPARE(named("krUserData")->actions().size(), 1);
}

void MainMenuTest::rebuildKeepsIds()
{
    frame_guard g;
    std::vector<int> before;
    for (QAction *a : main_menu_actions())
        before.push_back(a->data().toInt());
    QPointer<QMenu> old_root = g.f->findChild<QMenu *>("sysmenu");
    gui_build_main_menu(g.f);
    std::vector<int> after;
    for (QAction *a : main_menu_actions())
        after.push_back(a->data().toInt());
    QCOMPARE(after, before);
    // The old tree goes at the next quiet moment, not inside the rebuild.
    QVERIFY(!old_root.isNull());
    QCOMPARE(g.f->findChildren<QMenu *>("sysmenu").size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_root.isNull());
    QCOMPARE(g.f->menuBar()->actions().size(), 8);
    QCOMPARE(menu_table_count(), 15);
}

void MainMenuTest::rebuildFromItsOwnItem()
{
    frame_guard g;
    // An item whose command rebuilds the menus (as `window menu` does).
    static CMainFrame *frame = nullptr;
    frame = g.f;
    static int runs = 0;
    runs = 0;
    main_command_hooks.command = [](int, const QString &) {
        ++runs;
        gui_build_main_menu(frame);
        return true;
    };
    QVERIFY(g.shown());
    QVERIFY(ui_click_menu_item(g.f->menuBar(), main_menu_find(CMD_LOG_VIEW)));
    main_command_hooks.command = nullptr;
    QCOMPARE(runs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main_menu_find(CMD_LOG_VIEW));
    QCOMPARE(g.f->menuBar()->actions().size(), 8);
}

void MainMenuTest::languageChangesCaptions()
{
    frame_guard g;
    // Another language's texts for two keys.
    gui_text_menu("FILE");
    l10n_map &menu = l10n.cache["menu"];
    const std::map<std::string, std::string> saved = {{"FILE", menu["FILE"]}, {"FILE_OPEN", menu["FILE_OPEN"]}};
    menu["FILE"] = "&Datei";
    menu["FILE_OPEN"] = "\xc3\x96&ffnen...";
    std::vector<int> before;
    for (QAction *a : main_menu_actions())
        before.push_back(a->data().toInt());
    gui_build_main_menu(g.f);
    const QString top = g.f->menuBar()->actions()[0]->text();
    const QString open = main_menu_find(CMD_FILE_OPEN)->text();
    std::vector<int> after;
    for (QAction *a : main_menu_actions())
        after.push_back(a->data().toInt());
    for (const auto &[k, v] : saved)
        menu[k] = v;
    QCOMPARE(top, QStringLiteral("&Datei"));
    QCOMPARE(open, QString::fromUtf8("\xc3\x96&ffnen..."));
    QCOMPARE(after, before);
    // The category follows the caption too.
    QCOMPARE(main_menu_find(CMD_FILE_EXIT)->property("category").toString(), QStringLiteral("&Datei"));
}

void MainMenuTest::recentFilesPopup()
{
    frame_guard g;
    QMenu *recent = main_menu_find(CMD_RECENT_FILE_FIRST)->menu();
    QVERIFY(recent);
    // No list yet: one disabled "none".
    QCOMPARE(open_popup(recent), QStringList{gui_text_menu("ITEM_NONE")});
    QVERIFY(!recent->actions()[0]->isEnabled());

    CKrRecentFileList list(CMD_RECENT_FILE_FIRST, 16);
    gui_recent_list_register(&list);
    for (int i = 12; i >= 1; --i)
        list.Add(QStringLiteral("/d/f%1.do").arg(i));
    list.Add(QStringLiteral("/d/x.TMP"));
    list.Add(QStringLiteral("https://example.org/a.do"));
    list.Add(QStringLiteral("/d/f1.do"));
    list.Add(QStringLiteral("https://example.org/a.do"));   // moves back to the front
    const QStringList shown = open_popup(recent);
    gui_recent_list_unregister(&list);
    QCOMPARE(shown.size(), 13);
    QCOMPARE(shown[0], QStringLiteral("&1 https://example.org/a.do"));
    QCOMPARE(shown[1], QStringLiteral("&2 /d/f1.do"));
    QCOMPARE(shown[8], QStringLiteral("&9 /d/f8.do"));
    QCOMPARE(shown[9], QStringLiteral("1&0 /d/f9.do"));
    QCOMPARE(shown[10], QStringLiteral("11 /d/f10.do"));
    QCOMPARE(shown[12], QStringLiteral("13 /d/f12.do"));
    QVERIFY(!shown.join(' ').contains("TMP"));
    QCOMPARE(recent->actions()[10]->data().toInt(), CMD_RECENT_FILE_FIRST + 10);
    // Gone from the registry: "none" again.
    QCOMPARE(open_popup(recent), QStringList{gui_text_menu("ITEM_NONE")});
}

void MainMenuTest::popupsWithoutLists_data()
{
    // With no window to list, each popup shows its fixed first item: the
    // Results to print, the top graph (disabled), a new Viewer or do-file
    // editor; a set list without sets shows a disabled "none".
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("print") << 35999 << gui_text_ui_core("LBL_WINDOW_RESULTS") << true;
    QTest::newRow("graphs") << 35799 << gui_text_ui_core("WINDOW_GRAPH_TOP_GRAPH") << false;
    QTest::newRow("viewers") << 35599 << gui_text_ui_core("WINDOW_VIEWER_NEW") << true;
    QTest::newRow("do-file editors") << 35400 << gui_text_ui_core("WINDOW_DOEDIT_NEW") << true;
    QTest::newRow("delete a set") << 6997 << gui_text_menu("ITEM_NONE") << false;
}

void MainMenuTest::popupsWithoutLists()
{
    QFETCH(int, id);
    QFETCH(QString, first);
    QFETCH(bool, enabled);
    frame_guard g;
    QMenu *m = main_menu_find(id)->menu();
    QVERIFY(m);
    QCOMPARE(open_popup(m), QStringList{first});
    QCOMPARE(m->actions()[0]->isEnabled(), enabled);
    // Opening again rebuilds rather than adds.
    QCOMPARE(open_popup(m).size(), 1);
}

void MainMenuTest::chosenItemsAreRouted()
{
    frame_guard g;
    routed.clear();
    main_command_hooks.command = [](int id, const QString &caption) {
        routed.emplace_back(id, caption);
        return true;
    };
    QVERIFY(g.shown());
    QMenuBar *bar = g.f->menuBar();
    // Chosen as a user chooses them: clicked on the bar and in the menus.
    QVERIFY(ui_click_menu_item(bar, main_menu_find(CMD_FILE_OPEN)));
    // Greyed until a log is open: the program's update at the prompt
    // greys it, and a click on it does nothing. With a log opened by a
    // log command, the next prompt enables it and the click goes two
    // levels down.
    gui_app_on_idle(0);
    QVERIFY(!main_menu_find(CMD_LOG_SUSPEND)->isEnabled());
    QVERIFY(!ui_click_menu_item(bar, main_menu_find(CMD_LOG_SUSPEND)));
    ui_close_menus();
    const QString log = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/menu_suspend.log";
    QCOMPARE(qt_run(("log using \"" + log.toStdString() + "\", replace text").c_str()), 0);
    gui_app_on_idle(0);
    QVERIFY(ui_click_menu_item(bar, main_menu_find(CMD_LOG_SUSPEND)));
    QCOMPARE(qt_run("log close"), 0);
    QFile::remove(log);
    QVERIFY(ui_key_menu_item(bar, main_menu_find(CMD_HELP_ABOUT)));
    // An item made as its popup opened.
    QVERIFY(ui_click_menu_path(bar, {"Edit", "Preferences", "Load Preference Set", "#1"}));
    // User > Data holds only the greyed "none": its caption is greyed as
    // an empty menu's is, and a click on it opens nothing and runs nothing.
    QMenu *user_data = named("krUserData");
    QCOMPARE(user_data->actions().size(), 1);
    QAction *none = user_data->actions()[0];
    QVERIFY(!none->isEnabled());
    QVERIFY(!user_data->menuAction()->isEnabled());
    QVERIFY(!ui_click_menu_path(bar, {"User", "Data"}));
    QVERIFY(!user_data->isVisible());
    ui_close_menus();
    main_command_hooks.command = nullptr;
    const std::vector<std::pair<int, QString>> want = {
        {CMD_FILE_OPEN, gui_text_menu("FILE_OPEN")},
        {CMD_LOG_SUSPEND, gui_text_menu("FILE_LOG_SUSPEND")},
        {CMD_HELP_ABOUT, gui_text_menu("HELP_ABOUT")},
        {CMD_LAYOUT_WIDESCREEN, gui_text_menu("EDIT_PREFERENCES_LOAD_WIDESCREEN")},
    };
    QCOMPARE(routed, want);
}

void MainMenuTest::categories()
{
    frame_guard g;
    // What a popup listed when it last opened is no command of a category.
    CKrRecentFileList list(CMD_RECENT_FILE_FIRST, 16);
    list.SetEntries({QStringLiteral("/d/a.do"), QStringLiteral("/d/b.do")});
    gui_recent_list_register(&list);
    QCOMPARE(open_popup(main_menu_find(CMD_RECENT_FILE_FIRST)->menu()).size(), 2);
    const std::vector<menu_category> c = main_menu_categories();
    gui_recent_list_unregister(&list);
    QStringList names;
    for (const menu_category &k : c)
        names << k.name;
    QCOMPARE(names, QStringList({"File", "Edit", "Data", "Graphics", "Statistics", "User", "Window", "Help",
                                 "All Commands", "New Menu"}));
    auto ids = [](const menu_category &k) {
        QList<int> out;
        for (QAction *a : k.commands)
            out << a->data().toInt();
        return out;
    };
    QVERIFY(ids(c[0]).contains(CMD_FILE_OPEN));
    QVERIFY(ids(c[0]).contains(CMD_LOG_VIEW));
    QVERIFY(ids(c[0]).contains(CMD_RECENT_FILE_FIRST));   // the popup itself
    QVERIFY(!ids(c[0]).contains(CMD_RECENT_FILE_FIRST + 1));
    QVERIFY(!ids(c[0]).contains(CMD_EDIT_COPY));
    QVERIFY(ids(c[1]).contains(CMD_PREFS_GENERAL));
    // The "none" placeholders of User are no commands.
    QVERIFY(c[5].commands.empty());
    QCOMPARE(c[8].commands.size(), c[0].commands.size() + c[1].commands.size() + c[6].commands.size() +
                                       c[7].commands.size());
    QVERIFY(c[9].commands.empty());
    // Each item's category is its top menu's caption.
    QCOMPARE(main_menu_find(CMD_FILE_EXIT)->property("category").toString(), gui_text_menu("FILE"));
}

void MainMenuTest::dataEditorBar()
{
    frame_guard g;
    QMenuBar *bar = main_menu_data_editor_bar();
    QVERIFY(bar);
    QStringList tops;
    for (QAction *a : bar->actions())
        tops << a->text();
    QStringList want;
    for (const char *k : {"FILE", "EDIT", "VIEW", "DATA", "TOOLS"})
        want << gui_text_menu(k);
    QCOMPARE(tops, want);
    QCOMPARE(bar->actions()[3]->menu(), named("krData"));
    // Items by id, with the recent-dataset popup and the value-label submenu.
    auto find = [bar](int id) -> QAction * {
        std::function<QAction *(QMenu *)> walk = [&](QMenu *m) -> QAction * {
            for (QAction *a : m->actions()) {
                if (a->data().toInt() == id && !a->isSeparator())
                    return a;
                if (a->menu() && a->menu() != named("krData"))
                    if (QAction *f = walk(a->menu()))
                        return f;
            }
            return nullptr;
        };
        for (QAction *top : bar->actions())
            if (QAction *f = top->menu() ? walk(top->menu()) : nullptr)
                return f;
        return nullptr;
    };
    const std::vector<std::pair<int, const char *>> items = {
        {CMD_DE_FILE_NEW, "FILE_NEW"},           {CMD_RECENT_DATA_FIRST, "FILE_RECENT_DATA"},
        {CMD_DE_PASTE_SPECIAL, "EDIT_PASTE_SPECIAL"}, {CMD_DE_VIEW_SNAPSHOTS, "VIEW_SNAPSHOTS"},
        {CMD_DE_HIDE_VALUELABELS, "TOOLS_HIDE_VALUELABELS"}, {CMD_DE_UNFILTER, "TOOLS_UNFILTER_DATA"},
    };
    for (const auto &[id, key] : items) {
        QAction *a = find(id);
        QVERIFY2(a, key);
        QCOMPARE(a->text(), gui_text_menu(key));
    }
    routed.clear();
    main_command_hooks.command = [](int id, const QString &caption) {
        routed.emplace_back(id, caption);
        return true;
    };
    // Clicked in a window's bar built as the Data Editor builds its own.
    QMainWindow shown_bar;
    auto *own = new QMenuBar(&shown_bar);
    own->setNativeMenuBar(false);
    shown_bar.setMenuBar(own);
    gui_build_data_editor_menu(own);
    shown_bar.resize(800, 300);
    shown_bar.show();
    shown_bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shown_bar));
    QAction *sort = nullptr;
    for (QAction *a : own->actions())
        if (a->menu() && a->menu() != named("krData"))
            for (QAction *b : a->menu()->actions())
                if (b->data().toInt() == CMD_DE_SORT)
                    sort = b;
    QVERIFY(sort);
    QVERIFY(ui_click_menu_item(own, sort));
    main_command_hooks.command = nullptr;
    QCOMPARE(routed.size(), size_t(1));
    QCOMPARE(routed[0].first, (int)CMD_DE_SORT);
}

void MainMenuTest::noFrameNoMenus()
{
    menu_table_reset();
    main_menu_build(nullptr);
    gui_build_main_menu(nullptr);
    QCOMPARE(menu_table_count(), 0);
}

QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"
