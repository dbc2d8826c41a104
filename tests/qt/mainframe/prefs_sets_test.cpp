// Named window-preference sets: the names a set may take, saving a new set
// and over one, loading one back, deleting one key by key, and the
// submenus that list them.
#include <QtTest>

#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMessageBox>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "platform/settings_store.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"
#include "tests/qt/qt_test_util.h"

namespace {

// The message boxes shown, by their texts; each is left without a click.
QStringList boxes;
// Text and informative text are joined with a blank, so a test can look for wording in either part
// with one contains(). It presses no button, so a test never waits for an answer.
void record_box(QMessageBox *box) { boxes << box->text() + QLatin1Char(' ') + box->informativeText(); }

// The result of the remove is ignored: a settings file that does not exist yet is no error.
void empty_settings() { QFile::remove(qEnvironmentVariable("KORVA_PREFS")); }

// A key counts as there when it holds at least one subkey or one value. A key with only subkeys is
// therefore found too, as MultipleWinPrefs\Ghost is through its set_w.
bool key_there(const std::string &key)
{
    std::vector<std::string> subkeys;
    std::vector<std::pair<std::string, std::string>> values;
    settings_list(key.c_str(), &subkeys, &values);
    return !subkeys.empty() || !values.empty();
}

// Ties the main frame to the test's scope. A failing QVERIFY or QCOMPARE returns from the test
// function at once, and the destructor then still destroys the frame before the next test creates
// its own.
struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard()
    {
        f = main_frame_create();
        f->show();
    }
    ~frame_guard() { main_frame_destroy(); }
};

// Here n counts pieces, not bytes: 90 times a two-byte character gives 180 bytes.
std::string repeat(const std::string &piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

}  // namespace

// The tests share the settings file, the list of boxes and the kernel's global preferences. init()
// resets the first two; a test that changes a global puts it back itself. The two name tables need
// no main frame, the other tests hold a frame_guard.
class PrefsSetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        gui_msgbox_hooks.run = record_box;
    }
    // Qt Test runs this before each test function and each data row, so counts of boxes and lists
    // of sets start from nothing. It also comes before the test's frame_guard, so the frame is
    // created with the settings file already removed.
    void init()
    {
        empty_settings();
        boxes.clear();
    }
    void reservedNames_data();
    void reservedNames();
    void nameCut_data();
    void nameCut();
    void saveRefusesReserved();
    void emptyNameDeletesNothing();
    void existingNameWarnsThenReplaces();
    void deleteStopsAtMissingBar();
    void loadRestoresAndClearsActiveName();
    void menus();
    void kernelLoadsBySetName();
};

void PrefsSetsTest::reservedNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("NormalLayout") << QByteArray("NormalLayout") << true;
    QTest::newRow("DefaultLayout") << QByteArray("DefaultLayout") << true;
    QTest::newRow("CompactLayout") << QByteArray("CompactLayout") << true;
    QTest::newRow("_GraphEditorLayout") << QByteArray("_GraphEditorLayout") << true;
    QTest::newRow("_GraphEditorLayout2") << QByteArray("_GraphEditorLayout2") << true;
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("blanks") << QByteArray("   ") << true;
    QTest::newRow("blank and tab") << QByteArray(" \t") << true;
    // The backslash separates the levels of a settings key, so a name holding one would reach into
    // another key.
    QTest::newRow("key separator") << QByteArray("a\\b") << true;
    // Built-in names are matched by exact case, so this spelling remains free for a user.
    QTest::newRow("case differs") << QByteArray("normallayout") << false;
    QTest::newRow("ordinary") << QByteArray("Presentation") << false;
    QTest::newRow("inner blank") << QByteArray("my set") << false;
}

void PrefsSetsTest::reservedNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, reserved);
    QCOMPARE(prefs_set_name_reserved(name.toStdString()), reserved);
}

// Two limits apply, 80 characters and 128 bytes, and the one reached first decides. The cut falls
// between whole UTF-8 characters.
void PrefsSetsTest::nameCut_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("90 letters to 80") << QByteArray(repeat("x", 90).c_str()) << QByteArray(repeat("x", 80).c_str());
    QTest::newRow("80 letters kept") << QByteArray(repeat("y", 80).c_str()) << QByteArray(repeat("y", 80).c_str());
    // 80 characters would be 160 bytes: the name keeps the 64 that 128
    // bytes hold, as the set's keys do.
    QTest::newRow("90 two-byte characters to the 64 of 128 bytes")
        << QByteArray(repeat("\xc3\xa9", 90).c_str()) << QByteArray(repeat("\xc3\xa9", 64).c_str());
    // 42 characters take 126 bytes; a 43rd would end at byte 129, past the limit.
    QTest::newRow("50 three-byte characters to the 42 of 128 bytes")
        << QByteArray(repeat("\xe6\x97\xa5", 50).c_str()) << QByteArray(repeat("\xe6\x97\xa5", 42).c_str());
    // The three-byte character is the 80th, so the result is 82 bytes long. A cut at 80 bytes
    // would split it; counting characters drops only the two letters after it.
    QTest::newRow("79 letters then a three-byte character kept whole")
        << QByteArray((repeat("a", 79) + "\xe2\x82\xac" + "zz").c_str())
        << QByteArray((repeat("a", 79) + "\xe2\x82\xac").c_str());
}

void PrefsSetsTest::nameCut()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, stored);
    QCOMPARE(QByteArray::fromStdString(prefs_set_name_cut(name.toStdString())), stored);
}

void PrefsSetsTest::saveRefusesReserved()
{
    frame_guard g;
    QVERIFY(!main_layout_stored(LAYOUT_NORMAL));
    QCOMPARE(prefs_set_save_new("NormalLayout"), int(PREFS_SET_REFUSED));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QStringLiteral("reserved")), qPrintable(boxes[0]));
    QVERIFY(!main_layout_stored(LAYOUT_NORMAL));   // nothing saved
    QVERIFY(!key_there("MultipleWinPrefs\\NormalLayout"));
    QCOMPARE(prefs_set_save_new(""), int(PREFS_SET_REFUSED));
    QCOMPARE(prefs_set_save_new("   "), int(PREFS_SET_REFUSED));
    // The plain save refuses a built-in name as well, not only the path for new sets.
    QCOMPARE(prefs_set_save("DefaultLayout"), int(PREFS_SET_REFUSED));
    QVERIFY(prefs_set_names().empty());
    // A long name is stored cut to 80 characters.
    QCOMPARE(prefs_set_save_new(repeat("n", 90)), int(PREFS_SET_DONE));
    // The layout is looked up under the cut name, which is also the one listed.
    QVERIFY(main_layout_stored(repeat("n", 80).c_str()));
    QCOMPARE(prefs_set_names(), std::vector<std::string>{repeat("n", 80)});
    QVERIFY(winpref.active_set.empty());
}

void PrefsSetsTest::emptyNameDeletesNothing()
{
    frame_guard g;
    QCOMPARE(prefs_set_save_new("Mine"), int(PREFS_SET_DONE));
    // Saving one user set has stored the normal layout too; a new frame on empty settings has
    // none, as saveRefusesReserved checks.
    QVERIFY(main_layout_stored(LAYOUT_NORMAL));
    // An empty name is the dangerous one: joined to "DockingPaneLayouts\" it leaves the parent key
    // of all the layouts, so a delete has to refuse it before building any key.
    for (const char *bad : {"", " ", "Mine\\..", "NormalLayout"})
        QCOMPARE(prefs_set_delete(bad), int(PREFS_SET_REFUSED));
    // Every layout and set is still there.
    for (const char *name : {LAYOUT_NORMAL, LAYOUT_DEFAULT, LAYOUT_COMPACT, "Mine"})
        QVERIFY2(main_layout_stored(name), name);
    QVERIFY(key_there("MultipleWinPrefs\\Mine"));
}

void PrefsSetsTest::existingNameWarnsThenReplaces()
{
    frame_guard g;
    CMainFrame *f = g.f;
    QCOMPARE(prefs_set_save_new("Talk"), int(PREFS_SET_DONE));
    QVERIFY(!f->Pane(GUI_PANE_REVIEW)->isHidden());
    // The first save had this pane visible, the second has it hidden. The pane is shown again
    // before the load, so finding it hidden afterwards proves that the second save replaced the
    // first.
    f->HidePane(GUI_PANE_REVIEW);
    // The name is in use: the message, then the set is replaced.
    QVERIFY(boxes.isEmpty());
    QCOMPARE(prefs_set_save_new("Talk"), int(PREFS_SET_REPLACED));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QStringLiteral("exists already")), qPrintable(boxes[0]));
    QCOMPARE(prefs_set_names(), std::vector<std::string>{"Talk"});
    f->Pane(GUI_PANE_REVIEW)->show();
    QCOMPARE(prefs_set_load("Talk"), int(PREFS_SET_DONE));
    QVERIFY(f->Pane(GUI_PANE_REVIEW)->isHidden());
}

void PrefsSetsTest::deleteStopsAtMissingBar()
{
    frame_guard g;
    QCOMPARE(prefs_set_save("S"), int(PREFS_SET_DONE));
    // Bar 3 is left out on purpose. The delete counts up from 0, removes bars 0, 1 and 2, finds no
    // 3 and ends there, so bar 4 stays.
    for (const char *k : {"S-Bar0", "S-Bar1", "S-Bar2", "S-Bar4", "S-DockBar0", "S-Controls", "S-Options"})
        QVERIFY(settings_set(k, "x", "1") == 0);
    QVERIFY(key_there("DockingPaneLayouts\\S"));
    // The loop above did not write this key; it comes from the save itself.
    QVERIFY(key_there("S-Summary"));
    QCOMPARE(prefs_set_delete("S"), int(PREFS_SET_DONE));
    for (const char *k : {"DockingPaneLayouts\\S", "MultipleWinPrefs\\S", "S-Bar0", "S-Bar1", "S-Bar2",
                          "S-DockBar0", "S-Controls", "S-Options", "S-Summary"})
        QVERIFY2(!key_there(k), k);
    // The bar numbers stop at the first missing one.
    QVERIFY(key_there("S-Bar4"));
    QVERIFY(main_layout_stored(LAYOUT_NORMAL));
    QVERIFY(prefs_set_names().empty());
    // Deleting what is not there is no error.
    QCOMPARE(prefs_set_delete("S"), int(PREFS_SET_DONE));
}

void PrefsSetsTest::loadRestoresAndClearsActiveName()
{
    frame_guard g;
    CMainFrame *f = g.f;
    f->DockPane(GUI_PANE_REVIEW, Qt::RightDockWidgetArea);
    gui_prefs.locksplitters = 1;
    QCOMPARE(prefs_set_save("Right"), int(PREFS_SET_DONE));
    QVERIFY(winpref.active_set.empty());
    // The set's kernel window settings are the set's own.
    char v[16];
    // winpref_get is pointed at the set through active_set for this one read, then the name is
    // cleared again so that later reads and the load start without an active set.
    winpref.active_set = "Right";
    QVERIFY(winpref_get("set_w", "locksplitters", nullptr, v, sizeof v));
    winpref.active_set.clear();
    QCOMPARE(QByteArray(v), QByteArray("1"));
    // Both the lock and the dock side are moved away from their saved values, so the checks after
    // the load can pass only if the load brings them back.
    gui_prefs.locksplitters = 0;
    f->DockPane(GUI_PANE_REVIEW, Qt::LeftDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_REVIEW)), Qt::LeftDockWidgetArea);
    QCOMPARE(prefs_set_load("Right"), int(PREFS_SET_DONE));
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_REVIEW)), Qt::RightDockWidgetArea);
    QCOMPARE(gui_prefs.locksplitters, uint8_t(1));
    QVERIFY(winpref.active_set.empty());
    // gui_prefs is global and outlives the frame, so the value is put back for the tests that
    // follow.
    gui_prefs.locksplitters = 0;
}

void PrefsSetsTest::menus()
{
    frame_guard g;
    QMenu del, load, save;
    prefs_sets_fill_menu(&del, CMD_DELETE_SETS_MENU);
    // No set: one disabled "none" item.
    QCOMPARE(del.actions().size(), 1);
    QCOMPARE(del.actions()[0]->data().toInt(), int(CMD_DELETE_SET_FIRST));
    QVERIFY(!del.actions()[0]->isEnabled());
    QCOMPARE(prefs_set_save("Alpha"), int(PREFS_SET_DONE));
    QCOMPARE(prefs_set_save("Beta"), int(PREFS_SET_DONE));
    prefs_sets_fill_menu(&del, CMD_DELETE_SETS_MENU);
    // Filling the same menu again replaces its items: two sets give two items, with the "none"
    // item gone.
    QCOMPARE(del.actions().size(), 2);
    QCOMPARE(del.actions()[1]->text(), QStringLiteral("Beta"));
    // An item's command is the first id plus the set's place in the list, so Beta, the second,
    // gets first + 1.
    QCOMPARE(del.actions()[1]->data().toInt(), int(CMD_DELETE_SET_FIRST + 1));
    prefs_sets_fill_menu(&load, CMD_LOAD_SETS_MENU);
    std::vector<int> ids;
    for (QAction *a : load.actions())
        if (!a->isSeparator())
            ids.push_back(a->data().toInt());
    // The comparison fixes the order of the items as well as their ids. Separators are left out
    // above because they carry no command.
    QCOMPARE(ids, (std::vector<int>{299, 300, 302, 306, 304, 305, 303, 7000, 7001}));
    prefs_sets_fill_menu(&save, CMD_SAVE_NEW_SET);
    QCOMPARE(save.actions().first()->data().toInt(), int(CMD_SAVE_NEW_SET));
    QCOMPARE(save.actions().last()->data().toInt(), int(CMD_SAVE_SET_FIRST + 1));
    // A delete from the menu asks first, naming the set.
    QVERIFY(prefs_sets_command(CMD_DELETE_SET_FIRST, "Alpha"));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QStringLiteral("Delete the preferences set Alpha")), qPrintable(boxes[0]));
    // The recorder pressed nothing, yet Alpha is expected to be gone: here an unanswered question
    // counts as consent.
    QCOMPARE(prefs_set_names(), std::vector<std::string>{"Beta"});
}

void PrefsSetsTest::kernelLoadsBySetName()
{
    frame_guard g;
    QCOMPARE(prefs_set_save("Kept"), int(PREFS_SET_DONE));
    QCOMPARE(gui_window_prefs_load("Kept"), 0);
    // A set without a layout is removed and reported.
    QVERIFY(settings_set("MultipleWinPrefs\\Ghost\\set_w", "dockable", "1") == 0);
    // Ghost has a window setting but no key under DockingPaneLayouts, which a saved set has. The
    // load returns 111 and removes the leftover settings, subkey included.
    QCOMPARE(gui_window_prefs_load("Ghost"), 111);
    QVERIFY(!key_there("MultipleWinPrefs\\Ghost"));
    // An empty name gives 1, distinct from the 111 of a set without a layout.
    QCOMPARE(gui_window_prefs_load(""), 1);
}

QTEST_MAIN(PrefsSetsTest)
#include "prefs_sets_test.moc"
