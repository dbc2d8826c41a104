// The user menus in the main window's QMenus on the offscreen platform:
// the menu-definition file's items, separators, submenus and UNIX blocks,
// `window menu` items landing in User and routing their command numbers,
// CHECK items with their check marks, delete taking items out of the
// menus, clear rebuilding the bar, track as a popup that runs the picked
// item, and submenus that a program puts inside themselves or shares many
// times over.
// The texts' cache names a member "slots", which Qt's keywords would take.
#include "kernel/interp/settings/l10n_texts.h"

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

QTemporaryDir *base_dir = nullptr;

QMenu *named(const char *name) { return static_cast<QMenu *>(menu_table_find(name)); }

// The menu's entries as shown: text=id, "-" for a separator, ">text" for a submenu.
QStringList shown(QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? ">" + a->text()
                                 : a->text() + "=" + QString::number(a->data().toInt()));
    return out;
}

QAction *item(QMenu *m, const QString &text)
{
    for (QAction *a : m->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Runs command lines as typed; the keyboard ring is empty afterwards.
void run(const std::string &lines)
{
    kbd_push_text(lines.c_str());
    qt_run_queued_lines();
}

void write_menu_file(const char *text)
{
    QFile f(base_dir->filePath(QStringLiteral("korva.mnu")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard()
    {
        f = main_frame_create();
        gui_build_main_menu(f);
        f->resize(1000, 700);
        f->show();
        f->activateWindow();
        QTest::qWaitForWindowActive(f);
    }
    ~frame_guard() { main_frame_destroy(); }
};

}  // namespace

class UserMenusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A base folder of its own for korva.mnu, with the shipped texts.
        base_dir = new QTemporaryDir;
        QVERIFY(base_dir->isValid());
        QVERIFY(QFile::link(KORVA_SOURCE_DIR "/ado/base/resource", base_dir->filePath(QStringLiteral("resource"))));
        sysdirs.base = QDir(base_dir->path()).absolutePath().toStdString() + "/";
        l10n.cache.clear();
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        ksettings.kernel_progress = 20;
    }
    void cleanupTestCase() { delete base_dir; }
    void init() { qt_keys_drained(); }
    void menuFileBuildsTheMenus();
    void windowMenuItemsRouteTheirNumbers();
    void checkItems();
    void deleteAndClear();
    void trackRunsThePickedItem();
    void submenuLoopsAndShares_data();
    void submenuLoopsAndShares();
};

void UserMenusTest::menuFileBuildsTheMenus()
{
    write_menu_file("* the package's Data menu\n"
                    "DATA krData {\n"
                    "  FILE_OPEN \"describe\"\n"
                    "  --\n"
                    "  \"Tables\" tables {\n"
                    "    \"One-way\" \"tabulate\"\n"
                    "  }\n"
                    "}\n"
                    "USER krUser {\n"
                    "  #if UNIX {\n    Here \"display 2\"\n  }\n"
                    "  #if WINDOWS {\n    Elsewhere \"display 3\"\n  }\n"
                    "}\n"
                    "EDITOR krDataEditor {\n  \"Editor item\" \"display 4\"\n}\n");
    frame_guard g;
    QMenu *data = named("krData");
    QVERIFY(data);
    const int first = menu_table_find_index("krHelp") + 1;
    // The description is a "menu" text key: the label is its text.
    QCOMPARE(shown(data), (QStringList{gui_text_menu("FILE_OPEN") + "=" + QString::number(20000 + first), "-", ">Tables"}));
    QMenu *tables = static_cast<QMenu *>(menu_table_find("tables"));
    QVERIFY(tables);
    QCOMPARE(shown(tables), (QStringList{"One-way=" + QString::number(20000 + first + 2)}));
    QVERIFY(item(named("krUser"), QStringLiteral("Here")));
    QVERIFY(!item(named("krUser"), QStringLiteral("Elsewhere")));
    // The built-in count covers the file's entries.
    QCOMPARE(menu_table.mark, menu_table_count());
    // The krDataEditor block is the Data Editor's User menu, after Tools.
    QMenuBar *de = main_menu_data_editor_bar();
    QVERIFY(de);
    QAction *de_user = de->actions().last();
    QCOMPARE(de_user->text(), gui_text_menu("USER"));
    QVERIFY(de_user->menu() && item(de_user->menu(), QStringLiteral("Editor item")));
    // Picking an item submits its action as a hidden command.
    QVERIFY(ui_click_menu_item(g.f->menuBar(), data->actions()[0]));
    QCOMPARE(qt_keys_drained(), std::string("\xff" "describe\r"));
    QVERIFY(ui_click_menu_item(g.f->menuBar(), tables->actions()[0]));
    QCOMPARE(qt_keys_drained(), std::string("\xff" "tabulate\r"));
    write_menu_file("");
}

void UserMenusTest::windowMenuItemsRouteTheirNumbers()
{
    frame_guard g;
    run("window menu append item krData \"&Mine\" \"display 3\"\r");
    QVERIFY(named("krData")->actions().isEmpty());
    QAction *mine = item(named("krUser"), QStringLiteral("&Mine"));
    QVERIFY(mine);
    QCOMPARE(mine->data().toInt(), 20000 + menu_table_count() - 1);
    QVERIFY(ui_click_menu_item(g.f->menuBar(), mine));
    QCOMPARE(qt_keys_drained(), std::string("\xff" "display 3\r"));
    // A submenu of its own below User, filled by name.
    run("wmenu append submenu krUser \"My tools\"\r"
        "wmenu append separator \"My tools\"\r"
        "wmenu append item \"My tools\" Inner \"display 4\"\r");
    QMenu *tools = static_cast<QMenu *>(menu_table_find("My tools"));
    QVERIFY(tools);
    QVERIFY(named("krUser")->actions().contains(tools->menuAction()));
    QCOMPARE(shown(tools), (QStringList{"-", "Inner=" + QString::number(20000 + menu_table_count() - 1)}));
    QVERIFY(ui_key_menu_item(g.f->menuBar(), tools->actions()[1]));
    QCOMPARE(qt_keys_drained(), std::string("\xff" "display 4\r"));
    // An empty submenu of User loses its "none" once it has an item.
    QMenu *graphs = named("krUserGraphics");
    QCOMPARE(shown(graphs), (QStringList{gui_text_menu("ITEM_NONE") + "=0"}));
    run("wmenu append item krUserGraphics Plot \"display 5\"\r");
    QCOMPARE(shown(graphs), (QStringList{"Plot=" + QString::number(20000 + menu_table_count() - 1)}));
    // set: a submenu of its own becomes the bar; sysmenu brings the bar back.
    run("wmenu popout mybar\rwmenu append item mybar Only \"display 6\"\rwmenu set mybar\r");
    QStringList bar;
    for (QAction *a : g.f->menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, QStringList{QStringLiteral("Only")});
    QVERIFY(item(named("krUser"), QStringLiteral("mybar")));
    run("wmenu set sysmenu\r");
    QCOMPARE(g.f->menuBar()->actions().size(), 8);
}

void UserMenusTest::checkItems()
{
    frame_guard g;
    mac_store("opt", "1");
    run("wmenu append item krUser Option \"CHECK opt\"\r");
    QAction *opt = item(named("krUser"), QStringLiteral("Option"));
    QVERIFY(opt);
    QVERIFY(opt->isCheckable());
    QVERIFY(!opt->isChecked());
    QCOMPARE(QString(mac_value("opt")), QStringLiteral("0"));
    QVERIFY(ui_click_menu_item(g.f->menuBar(), opt));
    QVERIFY(opt->isChecked());
    QCOMPARE(QString(mac_value("opt")), QStringLiteral("1"));
    QVERIFY(ui_click_menu_item(g.f->menuBar(), opt));
    QVERIFY(!opt->isChecked());
    QCOMPARE(QString(mac_value("opt")), QStringLiteral("0"));
    QCOMPARE(qt_keys_drained(), std::string());
    mac_store("opt", "");
}

void UserMenusTest::deleteAndClear()
{
    frame_guard g;
    const int built = menu_table_count();
    run("wmenu append item krUser Keep \"display 1\"\r"
        "wmenu popout tools\r"
        "wmenu append submenu krUser tools\r"
        "wmenu append item tools Inner \"display 2\"\r"
        "wmenu append item krUser Gone \"display 3\"\r");
    QPointer<QMenu> tools = static_cast<QMenu *>(menu_table_find("tools"));
    QVERIFY(tools);
    QPointer<QAction> gone = item(named("krUser"), QStringLiteral("Gone"));
    QVERIFY(gone);
    const int gone_id = gone->data().toInt();
    run("wmenu delete tools\r");
    QCOMPARE(menu_table_count(), built + 1);
    QVERIFY(tools.isNull());
    QVERIFY(!item(named("krUser"), QStringLiteral("Gone")));
    QVERIFY(item(named("krUser"), QStringLiteral("Keep")));
    // The dropped item's number runs nothing now.
    main_command_run(gone_id, QString());
    QCOMPARE(qt_keys_drained(), std::string());
    // Clear: the bar is built again without the additions.
    run("wmenu popout more\rwmenu clear\r");
    QCOMPARE(menu_table_count(), built);
    QVERIFY(!item(named("krUser"), QStringLiteral("Keep")));
    QCOMPARE(g.f->menuBar()->actions().size(), 8);
    // sysmenu does the same.
    run("wmenu append item krUser Again \"display 5\"\rsysmenu\r");
    QCOMPARE(menu_table_count(), built);
    QVERIFY(!item(named("krUser"), QStringLiteral("Again")));
}

void UserMenusTest::trackRunsThePickedItem()
{
    frame_guard g;
    run("wmenu popup pop\r"
        "wmenu append item pop First \"global picked first\"\r"
        "wmenu append item pop Second \"global picked second\"\r");
    QMenu *pop = static_cast<QMenu *>(menu_table_find("pop"));
    QVERIFY(pop);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        seen = m == pop;
        if (!m)
            return;
        m->setActiveAction(m->actions()[1]);
        QTest::keyClick(m, Qt::Key_Return);
    });
    // track returns once the menu is closed; the picked item's command
    // runs after it.
    run("wmenu track pop 100 80 left\r");
    QVERIFY(seen);
    QCOMPARE(QString(mac_value("picked")), QStringLiteral("second"));
    mac_store("picked", "");
}

// Whether inner is reachable from menu through its submenus (each menu
// looked at once).
bool reaches(QMenu *menu, QMenu *inner, QList<QMenu *> &seen)
{
    for (QAction *a : menu->actions()) {
        QMenu *sub = a->menu();
        if (!sub || seen.contains(sub))
            continue;
        if (sub == inner)
            return true;
        seen << sub;
        if (reaches(sub, inner, seen))
            return true;
    }
    return false;
}

void UserMenusTest::submenuLoopsAndShares_data()
{
    QTest::addColumn<QString>("lines");
    // Menus that must not lie inside themselves afterwards.
    QTest::addColumn<QStringList>("loop_free");
    QTest::newRow("into itself") << "wmenu append submenu krUser Cyc\rwmenu append submenu Cyc Cyc\r"
                                 << QStringList{"Cyc"};
    QTest::newRow("into its own submenu")
        << "wmenu append submenu krUser A\rwmenu append submenu A B\rwmenu append submenu B C\r"
           "wmenu append submenu C A\r"
        << QStringList{"A", "B", "C"};
    // At every one of 40 levels two submenus that hold the same menu of
    // the level below: 2^40 paths from the top, 121 menus.
    QString chain = "wmenu popout m0\rwmenu append item m0 Leaf \"display 1\"\r";
    for (int i = 1; i <= 40; ++i)
        chain += QStringLiteral("wmenu popout a%1\rwmenu popout b%1\rwmenu append submenu a%1 m%2\r"
                                "wmenu append submenu b%1 m%2\rwmenu popout m%1\rwmenu append submenu m%1 a%1\r"
                                "wmenu append submenu m%1 b%1\r")
                     .arg(i)
                     .arg(i - 1);
    chain += "wmenu append submenu krUser m40\rwmenu refresh\r";
    QTest::newRow("shared at every level") << chain << QStringList{"m40", "m0"};
}

void UserMenusTest::submenuLoopsAndShares()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, loop_free);
    frame_guard g;
    run(lines.toStdString() + "wmenu append item sysmenu After \"global after ran\"\r");
    for (const QString &name : loop_free) {
        QMenu *m = named(name.toUtf8().constData());
        QVERIFY2(m, qPrintable(name));
        QList<QMenu *> seen;
        QVERIFY2(!reaches(m, m, seen), qPrintable(name + " lies inside itself"));
    }
    // The menus still work: a later item is found by its number and runs.
    QAction *after = item(named("krUser"), QStringLiteral("After"));
    QVERIFY(after);
    QCOMPARE(main_menu_find(after->data().toInt()), after);
    QVERIFY(ui_click_menu_item(g.f->menuBar(), after));
    qt_run_queued_lines();
    QCOMPARE(QString(mac_value("after")), QStringLiteral("ran"));
    mac_store("after", "");
    run("wmenu clear\r");
}

QTEST_MAIN(UserMenusTest)
#include "user_menus_test.moc"
