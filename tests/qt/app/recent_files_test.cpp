// The application's recent-file lists and File Open on the offscreen
// platform: the five lists and their settings sections, what the kernel
// writes showing in the menus (16 entries), adding by extension and by
// kind, the recent-dataset command, the File Open filter and the dialog's
// choice opened by its kind with the current folder kept.
#include <QtTest>

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/recent_files.h"
#include "platform/settings_store.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_menu.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "tests/qt/qt_test_util.h"

namespace {

// Checks the recent-file lists and File Open at their two ends: what the settings and menus hold,
// and which command text a choice puts in the kernel's key ring, drained and compared as a string.
// The kernel, the ring and the dialog hook are set up once for all tests. Before each test the
// lists and the settings file go away, so a test first writes any settings it wants read and then
// creates the lists itself. The four variables here link the file dialog's replacement to the
// test: the answer goes in through one, and the call count, the request and the folder come out
// through the others.
int dialogs = 0;
file_dialog_request asked;
file_dialog_answer reply;
std::string cwd_in_dialog;
// Takes the dialog's place through file_dialog_hooks and returns at once with the prepared answer,
// so no window has to be worked.
void choose(const file_dialog_request &r, file_dialog_answer *a)
{
    ++dialogs;
    asked = r;
    // The user browses elsewhere: the folder changes under the dialog.
    QDir::setCurrent(QDir::rootPath());
    // Read back after the change, so the test can prove that the folder really moved; without
    // that, finding the old folder afterwards would show nothing.
    cwd_in_dialog = QDir::currentPath().toStdString();
    *a = reply;
}

// The list is used without a null check, so gui_create_recent_lists must have run first.
QStringList entries(int which) { return gui_recent_list(which)->entries(); }

// Fills a menu of its own, so no main window is needed. The texts are copied out before the menu
// and its actions are destroyed, and they keep their & mnemonic marks.
QStringList menu_texts(int popup)
{
    QMenu m;
    main_menu_fill_popup(&m, popup);
    QStringList out;
    for (QAction *a : m.actions())
        out << a->text();
    return out;
}

}  // namespace

class RecentFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        file_dialog_hooks.choose = choose;
    }
    void init()
    {
        gui_destroy_recent_lists();
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
        // Called for its effect only: keys left by a test that failed halfway would otherwise lead
        // the next test's comparison.
        qt_keys_drained();
        dialogs = 0;
        data_changed_count() = 0;
    }
    void cleanupTestCase() { gui_destroy_recent_lists(); }

    void listsAndSections()
    {
        struct row {
            int which;
            const char *section;
            int first_id;
        };
        // Each list is tied to a settings section and to the first of its command ids; an id must
        // also lead back to its list, as 8100 does to the datasets.
        const row rows[] = {
            {GUI_RECENT_DOFILES, "Recent_DoFiles", 60006},
            {GUI_RECENT_FILES, RECENT_FILES_KEY, 8200},
            {GUI_RECENT_DATASETS, RECENT_DATASETS_KEY, 8100},
            {GUI_RECENT_PROJECTS, "Recent_Projects", 58000},
            {GUI_RECENT_SEM, RECENT_DIAGRAMS_KEY, 8300},
        };
        // A section read at the start, one list per section.
        settings_set("Recent_DoFiles", "0", "\"/w/a.do\"");
        // The stored value includes the double quotes, while the entry read from it has none. Both
        // values must be set before the lists are created, since creation is what reads them.
        settings_set("Recent_Projects", "0", "\"/w/p.krpr\"");
        gui_create_recent_lists();
        for (const row &r : rows) {
            QCOMPARE(QString(gui_recent_section(r.which)), QString(r.section));
            QCOMPARE(gui_recent_first_id(r.which), r.first_id);
            CKrRecentFileList *l = gui_recent_list(r.which);
            QVERIFY(l);
            // size() is the room in the list, not the number of entries: it is the same here for
            // lists with one entry and with none.
            QCOMPARE(l->size(), GUI_RECENT_SIZE);
            QCOMPARE(gui_recent_list_of(r.first_id), l);
        }
        QCOMPARE(entries(GUI_RECENT_DOFILES), QStringList{"/w/a.do"});
        QCOMPARE(entries(GUI_RECENT_PROJECTS), QStringList{"/w/p.krpr"});
        // Written back in their own sections.
        gui_recent_list(GUI_RECENT_DOFILES)->Add("/w/b.do");
        gui_write_recent_lists();
        std::string v;
        // The newest entry takes key 0, so b.do is found there and a.do has moved on to key 1.
        QCOMPARE(settings_get("Recent_DoFiles", "0", v), 0);
        QCOMPARE(v, std::string("\"/w/b.do\""));
        QCOMPARE(settings_get("Recent_DoFiles", "1", v), 0);
        QCOMPARE(v, std::string("\"/w/a.do\""));
    }

    void kernelEntriesShowInTheMenus()
    {
        gui_create_recent_lists();
        // The kernel notes 20 files; the menus show 16 of them, most recent first.
        const int32_t batch = ksettings.batch_mode;
        // Batch mode is off only while the files are noted, then put back for the tests that
        // follow.
        ksettings.batch_mode = 0;
        for (int i = 0; i < 20; ++i)
            recent_file_note(QStringLiteral("/k/d%1.dta").arg(i).toUtf8().constData(), -1);
        ksettings.batch_mode = batch;
        const QStringList files = menu_texts(CMD_RECENT_FILE_FIRST);
        QCOMPARE(files.size(), GUI_RECENT_SIZE);
        // Notes run from d0 to d19, so d19 comes first and the sixteenth is d4 (19 - 15). The
        // first caption has a mnemonic before its number, the sixteenth has none.
        QCOMPARE(files.front(), QStringLiteral("&1 /k/d19.dta"));
        QCOMPARE(files.back(), QStringLiteral("16 /k/d4.dta"));
        QCOMPARE(menu_texts(CMD_RECENT_DATA_FIRST).size(), GUI_RECENT_SIZE);
        // Writing the lists back keeps the kernel's older entries.
        gui_write_recent_lists();
        std::string all[RECENT_FILES_MAX];
        int n = 0;
        recent_files_read(RECENT_FILES_KEY, all, &n);
        QCOMPARE(n, RECENT_FILES_MAX);
        // The menus stop at d4, so d3 to d0 exist only in the settings. A write that replaced the
        // section with the 16 listed entries would lose them; d0, the oldest, must still be last.
        QCOMPARE(all[19], std::string("/k/d0.dta"));
    }

    void addingByExtensionAndKind()
    {
        gui_create_recent_lists();
        struct row {
            const char *path;
            bool datasets, sem;
        };
        const row rows[] = {
            {"/w/auto.dta", true, false},
            {"/w/AUTO2.DTA  ", true, false},   // trailing blanks do not count
            {"/w/model.KrSem", false, true},
            {"/w/fig.gph", false, false},
            {"/w/auto.dta.bak", false, false},
        };
        for (const row &r : rows) {
            // Counts are taken before each add, so a row checks only its own effect on the two
            // special lists.
            const int data_before = entries(GUI_RECENT_DATASETS).size(), sem_before = entries(GUI_RECENT_SEM).size();
            gui_recent_files_add(r.path);
            QCOMPARE(entries(GUI_RECENT_FILES).front().trimmed(), QString(r.path).trimmed());
            QCOMPARE(entries(GUI_RECENT_DATASETS).size(), data_before + (r.datasets ? 1 : 0));
            QCOMPARE(entries(GUI_RECENT_SEM).size(), sem_before + (r.sem ? 1 : 0));
        }
        // Written through: a fresh read sees them.
        gui_recent_lists_reload();
        QCOMPARE(entries(GUI_RECENT_FILES).size(), 5);
        // By kind: only a name of that kind goes in.
        QVERIFY(gui_recent_add_if_kind("/w/m2.krsem", 5));
        QCOMPARE(entries(GUI_RECENT_FILES).front(), QStringLiteral("/w/m2.krsem"));
        QVERIFY(!gui_recent_add_if_kind("/w/x.do", 5));
        QCOMPARE(entries(GUI_RECENT_FILES).front(), QStringLiteral("/w/m2.krsem"));
    }

    void recentDatasetCommand()
    {
        gui_create_recent_lists();
        gui_recent_files_add("/w/one.dta");
        gui_recent_files_add("/w/two.txt");   // not a dataset: general list only
        // Added straight to the dataset list, past the check of the extension, and last, so it
        // becomes entry 0 and one.dta entry 1.
        gui_recent_list(GUI_RECENT_DATASETS)->Add("/w/odd.name");
        gui_write_recent_lists();
        // Entry n of the dataset list opens as a dataset, whatever its extension.
        QVERIFY(gui_open_recent(CMD_RECENT_DATA_FIRST));
        QCOMPARE(qt_keys_drained(), std::string("use \"/w/odd.name\"\r"));
        QVERIFY(gui_open_recent(CMD_RECENT_DATA_FIRST + 1));
        QCOMPARE(qt_keys_drained(), std::string("use \"/w/one.dta\"\r"));
        QVERIFY(!gui_open_recent(CMD_RECENT_DATA_FIRST + 2));
        // A list's ids cover offsets 0 to 15, so 16 is outside it, while offset 2 above is inside
        // but has no entry. Both are refused and queue no keys.
        QVERIFY(!gui_open_recent(CMD_RECENT_DATA_FIRST + 16));
        QCOMPARE(qt_keys_drained(), std::string());
    }

    void fileOpenFilter()
    {
        const std::string &f = gui_file_open_filter();
        const std::string all = gui_msgbox_text("FILE_TYPE_ALL_KORVA_FILES");
        QVERIFY(f.rfind(all + "|*.ado; *.class; *.dct; *.dlg; *.do; *.dta; *.gph; *.hlp; *.idlg; *.ihlp; *.log; "
                              "*.kavu; *.krhlp; *.krsem; *.kmcl; *.krbcal; *.krpr; *.style|",
                        0) == 0);
        QVERIFY(f.find("|" + gui_msgbox_text("FILE_TYPE_DO_FILES") + " (*.do;*.ado)|*.do; *.ado|") !=
                std::string::npos);
        QVERIFY(f.ends_with(gui_msgbox_text("FILE_TYPE_ALL_FILES") + " (*.*)|*.*||"));
        QCOMPARE(&gui_file_open_filter(), &f);   // built once
        // Each pair of caption and patterns becomes one entry, with blanks in place of the
        // semicolons. A caption that already names its patterns does not get them twice:
        // "(*.do;*.ado)" ends up as the single "(*.do *.ado)".
        const std::vector<std::string> e = gui_filter_entries(f);
        QCOMPARE(e.size(), size_t(11));
        QVERIFY(e[0].rfind(all + " (*.ado *.class *.dct ", 0) == 0);
        QVERIFY(e[0].ends_with(" *.style)"));
        QCOMPARE(e[4], gui_msgbox_text("FILE_TYPE_DO_FILES") + " (*.do *.ado)");
        QCOMPARE(e[10], gui_msgbox_text("FILE_TYPE_ALL_FILES") + " (*.*)");
    }

    void fileOpenOpensByKind()
    {
        QTemporaryDir dir;
        const QString before = dir.path();
        struct row {
            std::string chosen;
            bool accepted;
            std::string keys;
        };
        const row rows[] = {
            {"/w/AUTO.DTA", true, "use \"/w/AUTO.DTA\"\r"},    // capitals: still a dataset
            {"/w/notes.txt", true, "use \"/w/notes.txt\"\r"},  // no kind: opened as a dataset
            {"/w/fig.gph", true, "graph use `\"/w/fig.gph\"'\r"},
            {"/w/auto.dta", false, ""},
        };
        for (const row &r : rows) {
            // Each row starts from the temporary folder again, so a folder left wrong by one row
            // cannot affect the next.
            QVERIFY(QDir::setCurrent(before));
            reply = file_dialog_answer{};
            reply.accepted = r.accepted;
            reply.path = r.chosen;
            gui_file_open(nullptr);
            QCOMPARE(qt_keys_drained(), r.keys);
            // The folder is the one current before, though the user browsed.
            QCOMPARE(QDir::currentPath(), QDir(before).canonicalPath());
            QVERIFY(cwd_in_dialog != before.toStdString());
        }
        // One dialog for each of the four rows, the cancelled one included; the request checked
        // below is the last one made.
        QCOMPARE(dialogs, 4);
        QVERIFY(!asked.save);
        QVERIFY(asked.must_exist);
        QVERIFY(asked.default_ext.empty());
        QVERIFY(asked.initial_name.empty());
        QCOMPARE(asked.filters, gui_filter_entries(gui_file_open_filter()));
    }
};

// The menus filled here are widgets, so the test needs the full application object that this macro
// creates.
QTEST_MAIN(RecentFilesTest)

#include "recent_files_test.moc"
