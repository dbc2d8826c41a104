// The "Import Haver" dialog and its options dialog, offscreen, over the
// stand-in vendor library: the databases of a folder and their sizes;
// Load (each database read once, marks kept); the series grid's filter,
// sort and check boxes (a selected block checked together, Check All over
// the filtered rows, descending ties reversed); the options and each of
// their refusals; and the lines OK types, run by import haver.
// Kernel headers first: Qt defines slots as a word of its own.
#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/haver/haver_dlx.h"
#include "kernel/data/haver/haver_import_text.h"
#include "include/korva/host/quote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/interp/settings/startup_prefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/importdlg/haver_import_dialog.h"
#include "ui/importdlg/haver_options_dialog.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

namespace fs = std::filesystem;

// The keyboard ring the dialog types into.
char ring[1 << 16];

namespace {

// Message boxes: their texts kept; the first button pressed (Yes / OK).
QStringList boxes;
// Set as gui_msgbox_hooks.run in initTestCase, so no box waits for a user. One string is kept for
// each box, in the order shown; tests compare the whole list, so a box too many fails as surely as
// a wrong text.
void answer_box(QMessageBox *box)
{
    // A box with text A and informative text B is kept as "A|B", one without informative text as
    // "A" with no bar. The expected strings below are joined in the same way.
    boxes << box->text() + (box->informativeText().isEmpty() ? QString() : "|" + box->informativeText());
    // Calling first() on an empty list is not allowed, hence the test for buttons.
    if (!box->buttons().isEmpty()) ui_press_shown(box->buttons().first());
}

// The folder that the next folder choice gives back. Empty stands for a cancelled choice; init()
// empties it before each test.
std::string chosen_folder;
void choose(const file_dialog_request &req, file_dialog_answer *ans)
{
    // A failed check here marks the test as failed but returns only from this function, leaving
    // the answer unfilled.
    QVERIFY(req.folder);
    ans->accepted = !chosen_folder.empty();
    ans->path = chosen_folder;
}

// The process number in the name keeps two runs at the same time apart, and removing the folder
// first clears what an earlier run may have left. The tag goes into the name unchanged, which a
// later test uses to get a quote and a dollar sign into a path.
fs::path fresh(const std::string &tag)
{
    fs::path d = fs::temp_directory_path() / ("korva_hvdlg_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Makes a file of exactly the given size, whose first byte is x. The temporary stream is closed at
// the end of its own statement, so the file exists and its byte is written before resize_file cuts
// or extends it.
void touch(const fs::path &p, uintmax_t size)
{
    std::ofstream(p, std::ios::binary).put('x');
    fs::resize_file(p, size);
}

// Looks a control up by its object name at any depth below w. A missing one gives a warning with
// its name and a null pointer; most callers use the result at once, so the warning tells which
// name was wrong.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) qWarning("no child %s", name);
    return c;
}

// Takes the column before the row, the other way round from haver_catalogue_text. Rows are counted
// from 1.
std::string cell(dsa_store *s, int v, uint64_t r) { return haver_catalogue_text(s, r, v); }

// Adds a series row to the catalogue directly.
void add_row(dsa_store *cat, const char *db, const char *series, int checked = 0)
{
    // Rows count from 1, so after adding one the number of observations is also the number of the
    // new row. The grid does not follow by itself: tests that look at the grid or its row map call
    // RefreshSeries after adding rows.
    QCOMPARE(dsa_add_obs(cat, 1, 1), 0);
    const uint64_t r = dsa_nobs(cat);
    dsa_put_str(cat, HCAT_FILE, r, db);
    dsa_put_str(cat, HCAT_VARNAME, r, series);
    dsa_put_byte(cat, HCAT_CHECKED, r, static_cast<int8_t>(checked));
    dsa_put_byte(cat, HCAT_TOUSE, r, 0);
}

// The message text behind a key, so that the expected boxes are written as keys and not as
// wordings.
QString ex(const char *key) { return gui_text_ui_ex(key); }

}  // namespace

// Qt Test runs the private slots in the order they are declared, all in one process. The hooks,
// the keyboard ring and the settings are therefore shared: init() resets what every test may
// touch, and a test that changes maxvar or haverdll puts it back itself.
class HaverImportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        // What a dialog types lands in this ring and stays there until qt_keys_drained takes it
        // out, so a test can compare the command line without it being run. The ring is an array,
        // so sizeof gives its full 65536 bytes.
        kbd_ring_attach(ring, sizeof ring);
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        gui_msgbox_hooks.run = answer_box;
        file_dialog_hooks.choose = choose;
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
    }
    // Runs before each test function and also before each row of a data-driven one, so no row sees
    // the boxes or keys of the row before.
    void init()
    {
        boxes.clear();
        chosen_folder.clear();
        // With no folder in the setting a new dialog opens with an empty list of databases.
        perm_settings.haverdir[0] = '\0';
        // The function gives back a reference, so the count can be set. At zero, OK asks nothing
        // and types no clear.
        data_changed_count() = 0;
        qt_keys_drained();
    }

    void foldersListDatFilesWithTheirSizes()
    {
        const fs::path d = fresh("list");
        // Only the first two may be listed: the ending is matched in either case, a name that
        // starts with a full stop is left out, and .DAT must come last, so c.DAT.bak does not
        // count.
        for (const char *f : {"A.DAT", "b.dat", ".x.DAT", "c.DAT.bak", "d.txt"}) touch(d / f, 5);
        const fs::path s = fresh("sizes");
        // The sizes sit on both sides of the unit limits. 1023 stays a plain count and 1024
        // becomes 1.00K. 1048575 / 1024 is 1023.999 but shows as 1,023.00K, and 5000000 / 1048576
        // is 4.77 but shows as 4.00M: the quotient is cut to a whole number before its two
        // decimals are added.
        touch(s / "s1.DAT", 1023);
        touch(s / "s2.DAT", 1024);
        touch(s / "s3.DAT", 1048575);
        touch(s / "s4.DAT", 5000000);
        HaverImportDialog dlg(nullptr);
        QVERIFY(dlg.ready());
        auto *dbs = child<QTableWidget>(&dlg, "databases");
        auto *load = child<QPushButton>(&dlg, "load");
        QCOMPARE(dbs->rowCount(), 0);
        QVERIFY(!load->isEnabled());
        chosen_folder = d.string();
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "browse")));
        QCOMPARE(dbs->rowCount(), 2);
        QCOMPARE(dbs->item(0, 1)->text(), QString("A"));
        QCOMPARE(dbs->item(1, 1)->text(), QString("b"));
        // Browsing to a folder turns Load on before any database is checked. A folder that comes
        // from the setting does not, as the end of this test shows.
        QVERIFY(load->isEnabled());
        QCOMPARE(child<QLineEdit>(&dlg, "directory")->text(), QString::fromStdString(d.string()));
        // Another folder replaces the list; the sizes' texts, and the Size
        // column sorted by the byte count.
        chosen_folder = s.string();
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "browse")));
        QCOMPARE(dbs->rowCount(), 4);
        QStringList sizes;
        for (int r = 0; r < 4; ++r) sizes << dbs->item(r, 2)->text();
        QCOMPARE(sizes, (QStringList{"1023", "1.00K", "1,023.00K", "4.00M"}));
        // A folder name with a line end is refused and changes nothing.
        chosen_folder = s.string() + "\nx";
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "browse")));
        QCOMPARE(boxes, QStringList{"cannot mapped to a local or network directory."});
        // Still the four files of the second folder: the refused choice did not empty the list.
        QCOMPARE(dbs->rowCount(), 4);
        // The haverdir setting lists its folder at opening; Load stays off.
        std::snprintf(perm_settings.haverdir, sizeof perm_settings.haverdir, "%s", d.c_str());
        HaverImportDialog again(nullptr);
        QCOMPARE(child<QTableWidget>(&again, "databases")->rowCount(), 2);
        QVERIFY(!child<QPushButton>(&again, "load")->isEnabled());
        fs::remove_all(d);
        fs::remove_all(s);
    }

    void loadReadsEachDatabaseOnceAndKeepsMarks()
    {
        const fs::path d = fresh("load");
        touch(d / "haverdb.DAT", 100);
        touch(d / "emptydb.DAT", 100);
        chosen_folder = d.string();
        HaverImportDialog dlg(nullptr);
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "browse")));
        auto *dbs = child<QTableWidget>(&dlg, "databases");
        auto *load = child<QPushButton>(&dlg, "load");
        QCOMPARE(dbs->item(1, 1)->text(), QString("haverdb"));
        // Browse has left Load on, so it is turned off by hand here; otherwise the check below
        // would pass even if the check box did nothing.
        load->setEnabled(false);
        dbs->item(1, 0)->setCheckState(Qt::Checked);   // a click in the check box enables Load
        QVERIFY(load->isEnabled());
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "load")));
        dsa_store *cat = dlg.catalogue();
        QCOMPARE(dsa_nobs(cat), 10u);
        QCOMPARE(dlg.row_map().size(), size_t(10));
        QVERIFY(!load->isEnabled());
        QVERIFY(child<QTableView>(&dlg, "series")->isEnabled());
        auto *grid = child<QTableView>(&dlg, "series");
        // Grid rows count from 0 and catalogue rows from 1, so grid row 1 is catalogue row 2.
        QCOMPARE(grid->model()->data(grid->model()->index(1, 2)).toString(), QString("GDPQ"));
        QCOMPARE(grid->model()->data(grid->model()->index(1, 5)).toString(), QString("1998q1"));
        // Marks grid row 1, which is why the mark is looked for in catalogue row 2 further down.
        dlg.ClickCheck(1);
        QCOMPARE(grid->model()->data(grid->model()->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Load again, also with the empty database: nothing is read again
        // and the mark stays (Load is greyed until a box changes).
        QVERIFY(!ui_press_shown(child<QPushButton>(&dlg, "load")));
        dbs->item(0, 0)->setCheckState(Qt::Checked);
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "load")));
        // Still 10: the empty database adds nothing, and a second reading of haverdb would have
        // made it 20.
        QCOMPARE(dsa_nobs(cat), 10u);
        QCOMPARE(cell(cat, HCAT_CHECKED, 2), std::string("1"));
        // Unchecked: its series leave.
        dbs->item(1, 0)->setCheckState(Qt::Unchecked);
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "load")));
        // Only the empty database is still checked, so nothing is left in the catalogue.
        QCOMPARE(dsa_nobs(cat), 0u);
        fs::remove_all(d);
    }

    void aSelectedBlockIsCheckedTogether()
    {
        HaverImportDialog dlg(nullptr);
        dsa_store *cat = dlg.catalogue();
        // Ten rows more than the block selected below, so that there are rows outside the
        // selection to compare with.
        for (int i = 0; i < 310; ++i) add_row(cat, "db", ("s" + std::to_string(i)).c_str());
        dlg.RefreshSeries();
        auto *grid = child<QTableView>(&dlg, "series");
        dlg.resize(700, 500);
        // The rectangle of a cell and the mouse press on it need a grid that has been laid out, so
        // the dialog is really shown.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QItemSelectionModel *sel = grid->selectionModel();
        // Columns 0 to 16 make whole rows. This matters for the count below, since selectedRows()
        // takes in only rows that are selected in every column.
        sel->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(299, 16)),
                    QItemSelectionModel::Select);
        // A mouse press in the check box of a selected row: all 300 change,
        // and the selection stays.
        const QRect r = grid->visualRect(grid->model()->index(2, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        int on = 0;
        // A mark is 0 or 1, so the sum is the number of checked rows.
        for (uint64_t o = 1; o <= 310; ++o) on += dsa_get_byte(cat, HCAT_CHECKED, o);
        QCOMPARE(on, 300);
        QCOMPARE(sel->selectedRows().size(), 300);
        // Catalogue row 301 is grid row 300, the first one below the block.
        QCOMPARE(dsa_get_byte(cat, HCAT_CHECKED, 301), int8_t(0));
        // A row outside the selection changes alone.
        dlg.ClickCheck(305);
        // Grid row 305 is catalogue row 306. The block covers grid rows 0 to 299 and is still
        // selected, but it does not take part because the click fell outside it.
        QCOMPARE(dsa_get_byte(cat, HCAT_CHECKED, 306), int8_t(1));
        QCOMPARE(dsa_get_byte(cat, HCAT_CHECKED, 307), int8_t(0));
        // Row 0 is in the block and is checked by now, so this click clears all 300. The loop
        // stops at 300 because row 306 keeps its own mark.
        dlg.ClickCheck(0);
        on = 0;
        for (uint64_t o = 1; o <= 300; ++o) on += dsa_get_byte(cat, HCAT_CHECKED, o);
        QCOMPARE(on, 0);
    }

    void filterSortAndCheckAll()
    {
        HaverImportDialog dlg(nullptr);
        dsa_store *cat = dlg.catalogue();
        add_row(cat, "usecon", "gdp");
        add_row(cat, "intl", "gdpx");
        add_row(cat, "usecon", "cpi");
        add_row(cat, "intl", "ip");
        // This row matches the filter by its description alone; neither its database nor its
        // series name holds gdp.
        dsa_put_str(cat, HCAT_DESCRIPTOR, 4, "industrial production, gdp weights");
        dlg.RefreshSeries();
        auto *filter = child<QLineEdit>(&dlg, "filter");
        auto *apply = child<QPushButton>(&dlg, "apply");
        QVERIFY(!apply->isEnabled());
        // Written in capitals while the rows hold small letters, so the match has to ignore case.
        filter->setText("GDP");
        QVERIFY(apply->isEnabled());
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "apply")));
        QVERIFY(!apply->isEnabled());
        QCOMPARE(dlg.row_map().size(), size_t(3));   // the description counts while it is shown
        dlg.ToggleSeriesColumn(3);                    // Description hidden
        // The rows are filtered again as soon as the column is hidden, with no press of Apply. A
        // hidden column is not searched, so ip drops out and gdp and gdpx remain.
        QCOMPARE(dlg.row_map().size(), size_t(2));
        // Works on the filtered rows only: rows 1 and 2 are marked, while rows 3 and 4 are out of
        // view and keep their 0.
        dlg.CheckShown(true);
        QCOMPARE(cell(cat, HCAT_CHECKED, 1), std::string("1"));
        QCOMPARE(cell(cat, HCAT_CHECKED, 2), std::string("1"));
        QCOMPARE(cell(cat, HCAT_CHECKED, 3), std::string("0"));
        QCOMPARE(cell(cat, HCAT_CHECKED, 4), std::string("0"));
        filter->setText("");
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "apply")));
        QCOMPARE(dlg.row_map().size(), size_t(4));
        // The header's sort: File descending keeps ties in reversed order.
        auto *grid = child<QTableView>(&dlg, "series");
        // Sorting moves the rows of the catalogue itself, which is why the order is read from the
        // store below. The rows start as usecon:gdp, intl:gdpx, usecon:cpi, intl:ip. Ascending by
        // file with ties kept gives intl:gdpx, intl:ip, usecon:gdp, usecon:cpi, and turning that
        // list round gives the expected order.
        grid->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        std::vector<std::string> got;
        for (uint64_t r = 1; r <= 4; ++r) got.push_back(cell(cat, HCAT_FILE, r) + ":" + cell(cat, HCAT_VARNAME, r));
        QCOMPARE(got, (std::vector<std::string>{"usecon:cpi", "usecon:gdp", "intl:ip", "intl:gdpx"}));
        // The check-box column sorts by Checked.
        grid->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        // The marks of gdp and gdpx have moved with their rows through both sorts. Two rows have 0
        // and two have 1, so the first must be 0 and the last 1.
        QCOMPARE(cell(cat, HCAT_CHECKED, 1), std::string("0"));
        QCOMPARE(cell(cat, HCAT_CHECKED, 4), std::string("1"));
    }

    void okTypesTheSeriesListAndTheFolderOnlyWhenChanged()
    {
        const fs::path d = fresh("ok");
        // The dialog takes its folder from this setting, so the two are equal when OK is pressed.
        std::snprintf(perm_settings.haverdir, sizeof perm_settings.haverdir, "%s", d.c_str());
        HaverImportDialog dlg(nullptr);
        dsa_store *cat = dlg.catalogue();
        // Nothing checked: refused.
        add_row(cat, "usecon", "gdp");
        dlg.accept();
        QCOMPARE(boxes, QStringList{ex("IMPORT_HAVER_MSGBOX_SERIES_NOT_SELECTED.WIN")});
        QCOMPARE(qt_keys_drained(), std::string());
        add_row(cat, "usecon", "ip");
        add_row(cat, "intl", "a", 1);
        add_row(cat, "intl", "b", 1);
        add_row(cat, "usecon", "cpi", 1);
        // Now four of the five series are checked: gdp, a, b and cpi. Only ip is not.
        dsa_put_byte(cat, HCAT_CHECKED, 1, 1);
        // One more checked series than maxvar, then exactly maxvar.
        const int32_t maxvar = ksettings.maxvar;
        // Four checked series against a limit of 3 are refused; the same four against a limit of 4
        // pass, so the limit itself is still allowed.
        ksettings.maxvar = 3;
        boxes.clear();
        dlg.accept();
        QCOMPARE(boxes, QStringList{ex("IMPORT_HAVER_MSGBOX_TOO_MANY_SERIES.WIN")});
        QCOMPARE(qt_keys_drained(), std::string());
        ksettings.maxvar = 4;
        boxes.clear();
        // Both series of intl are checked, so the database is typed by its name alone. In usecon
        // ip is unchecked, so the two others are listed in parentheses before @usecon.
        dlg.accept();
        // Put back before the next checks, since a failed check leaves the function at once.
        ksettings.maxvar = maxvar;
        QVERIFY(boxes.isEmpty());
        // The folder is the setting's: no set haverdir; empty unchanged
        // data: no clear and no comma.
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("import haver intl (gdp cpi)@usecon\r"));
        fs::remove_all(d);
    }

    // Names of databases (file names) and series that the series list
    // cannot carry as themselves: OK, clicked, refuses them before any
    // question and types nothing; a name of letters, digits, "_" and "."
    // goes through.
    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("refused");   // the name the box gives; "" none
        QTest::addColumn<QString>("typed");
        // The only series of the database is checked, so the line names the database and GDP.X
        // does not appear in it.
        QTest::newRow("plain") << "usecon" << "GDP.X" << "" << "import haver usecon\r";
        QTest::newRow("blank in file name") << "my db" << "gdp" << "my db" << "";
        QTest::newRow("backquote and quote") << "a`b'" << "gdp" << "a`b'" << "";
        QTest::newRow("dollar") << "x$HOME" << "gdp" << "x$HOME" << "";
        QTest::newRow("double quote") << "q\"z" << "gdp" << "q\"z" << "";
        QTest::newRow("compound quote") << "`\"c\"'" << "gdp" << "`\"c\"'" << "";
        QTest::newRow("parenthesis") << "p(1)" << "gdp" << "p(1)" << "";
        QTest::newRow("at sign") << "e@f" << "gdp" << "e@f" << "";
        // In the typed line a comma begins the options, so this name would read as a database c
        // with the option clear.
        QTest::newRow("comma") << "c,clear" << "gdp" << "c,clear" << "";
        QTest::newRow("backslash") << "b\\`x'" << "gdp" << "b\\`x'" << "";
        QTest::newRow("line feed") << "lf\nclear" << "gdp" << "lf\nclear" << "";
        // A carriage return ends each line the dialog types, so one inside a name would split the
        // command in two.
        QTest::newRow("carriage return") << "cr\rclear" << "gdp" << "cr\rclear" << "";
        // A series name is tested even where the whole database is checked and the line would
        // carry the database name only.
        QTest::newRow("series with a blank") << "usecon" << "g dp" << "g dp" << "";
        QTest::newRow("series with a macro") << "usecon" << "`x'" << "`x'" << "";
    }
    void unsafeNamesAreRefused()
    {
        QFETCH(QString, db);
        QFETCH(QString, series);
        QFETCH(QString, refused);
        QFETCH(QString, typed);
        HaverImportDialog dlg(nullptr);
        dsa_store *cat = dlg.catalogue();
        add_row(cat, db.toUtf8().constData(), series.toUtf8().constData(), 1);
        dlg.RefreshSeries();
        // The dialog is shown because the button is pressed as a user would, and because the check
        // that it stays open needs it visible to begin with.
        QVERIFY(ui_show(&dlg));
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "ok")));
        if (refused.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" / ")));
        } else {
            // Exactly one box: the common refusal text, then the offending name as its informative
            // text.
            QCOMPARE(boxes, QStringList{QString::fromUtf8(host_quote_refusal()) + "|" + refused});
            QVERIFY(dlg.isVisible());
        }
        // Checked in both cases. For a refused name the expected text is empty, so nothing at all
        // may have been typed.
        QCOMPARE(QString::fromStdString(qt_keys_drained()), typed);
    }

    void editedFolderIsTypedQuotedAndRunByImportHaver()
    {
        // A folder whose name holds a double quote and a dollar sign.
        const fs::path d = fresh("q\"$x");
        touch(d / "haverdb.DAT", 10);
        chosen_folder = d.string();
        HaverImportDialog dlg(nullptr);
        // The folder now differs from the haverdir setting, which init() emptied, so OK has to
        // type a set haverdir line before the import.
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "browse")));
        auto *dbs = child<QTableWidget>(&dlg, "databases");
        dbs->item(0, 0)->setCheckState(Qt::Checked);
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "load")));
        dsa_store *cat = dlg.catalogue();
        QCOMPARE(dsa_nobs(cat), 10u);
        dsa_put_byte(cat, HCAT_CHECKED, 1, 1);   // ANN
        dsa_put_byte(cat, HCAT_CHECKED, 10, 1);  // TENCHARNAM
        // The options, set through the options dialog.
        qt_when_modal([](QWidget *w) {
            child<QLineEdit>(w, "start")->setText("1990");
            child<QLineEdit>(w, "end")->setText("2030");
            child<QLineEdit>(w, "tvar")->setText("year");
            child<QComboBox>(w, "case")->setCurrentIndex(1);
            ui_press_shown(child<QPushButton>(w, "ok"));
        });
        // The callback above fills in the options dialog and presses its OK while this press is
        // under way, so the options are already stored when the next line reads them.
        QVERIFY(ui_press_shown(child<QPushButton>(&dlg, "options")));
        // Each option brings its own leading blank and the date range also ends in one, which
        // gives the two blanks before tvar. The same text follows the comma in the typed line as
        // it stands.
        QCOMPARE(dlg.options_text, std::string(" fin(1990,2030)  tvar(year) case(upper)"));
        QVERIFY(child<QPushButton>(&dlg, "options")->text().endsWith(" *"));
        // Emptied first, so that what is drained after accept() is only what OK typed.
        qt_keys_drained();
        dlg.accept();
        const std::string keys = qt_keys_drained();
        // The folder stands between compound quotes, which let it hold a double quote, and its
        // dollar sign gets a backslash. The run below shows that the backslash does not end up in
        // the setting.
        QCOMPARE(QString::fromStdString(keys), QString::fromStdString("set haverdir `\"" + std::string(d.parent_path().string()) + "/korva_hvdlg_q\"\\$x_" +
                           std::to_string(getpid()) + "\"'\rimport haver (ANN TENCHARNAM)@haverdb, fin(1990,2030)  "
                           "tvar(year) case(upper)\r"));
        // korva runs both lines: the setting holds the folder as it is
        // named, and the two series are in memory.
        std::string input = "set haverdll \"" KORVA_TEST_HAVER_STUB "\"\n" + keys;
        // The dialog ends its lines with a carriage return, while korva reads lines from its
        // standard input that end in a line feed.
        std::replace(input.begin(), input.end(), '\r', '\n');
        // Prints the setting and describes the data, so that the output shows the effect of both
        // typed lines.
        input += "kavu: printf(\"dir=%s\\n\", c(\"haverdir\"))\n_describe\n";
        QProcess korva;
        korva.start(QStringLiteral(KORVA_BUILD_DIR "/korva"), {"-q"});
        QVERIFY(korva.waitForStarted());
        korva.write(input.c_str());
        // Ends korva's input, which lets it finish; with the channel open it could go on waiting
        // for more lines until the time limit.
        korva.closeWriteChannel();
        QVERIFY(korva.waitForFinished(60000));
        const QString out = QString::fromUtf8(korva.readAllStandardOutput());
        QVERIFY2(out.contains("dir=" + QString::fromStdString(d.string()) + "\n"), qPrintable(out));
        // The pattern finds an error's return code such as r(198); anywhere in the output, so a
        // line that failed is noticed even if both names were printed.
        QVERIFY2(out.contains("ANN") && out.contains("TENCHARNAM") && !out.contains(QRegularExpression("r\\([0-9]+\\);")), qPrintable(out));
        // With changed data in memory OK asks, and the line carries clear.
        data_changed_count() = 1;
        HaverImportDialog next(nullptr);
        add_row(next.catalogue(), "haverdb", "ANN", 1);
        boxes.clear();
        next.accept();
        // One question only. answer_box presses its first button, which lets the import go on.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(qt_keys_drained(), std::string("import haver haverdb, clear\r"));
        fs::remove_all(d);
    }

    void optionsAndEachRefusal()
    {
        // Shared by all the cases. Each case sets all four fields itself, so nothing depends on
        // what an earlier one left here.
        haver_options values;
        // The texts for the four fields, then the key of the expected message and the key of its
        // informative text, null where the box has none.
        const struct {
            const char *start, *end, *tvar, *missing, *key, *detail;
        } cases[] = {
            {"19900", "", "", "", "IMPORT_HAVER_MSGBOX_INVALID_START_DATE.WIN", nullptr},
            {"", "x1990q1", "", "", "IMPORT_HAVER_MSGBOX_INVALID_START_DATE.WIN", nullptr},
            {"1990", "2000q1", "", "", "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_FREQ.WIN", nullptr},
            {"2000q2", "2000q1", "", "", "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_END_START.WIN", nullptr},
            {"", "", "a.b", "", "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN", nullptr},
            {"", "", "in", "", "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN", "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_2.WIN"},
            {"", "", "", ".A", "IMPORT_HAVER_MSGBOX_INVALID_MISSING_VALUE.WIN", nullptr},
        };
        for (const auto &c : cases) {
            boxes.clear();
            HaverOptionsDialog d(nullptr, &values);
            child<QLineEdit>(&d, "start")->setText(c.start);
            child<QLineEdit>(&d, "end")->setText(c.end);
            child<QLineEdit>(&d, "tvar")->setText(c.tvar);
            child<QLineEdit>(&d, "missing")->setText(c.missing);
            d.accept();
            QString want = ex(c.key);
            if (c.detail) want += "|" + ex(c.detail);
            QCOMPARE(boxes, QStringList{want});
            // A dialog that nobody has closed also reports Rejected, so this shows that accept()
            // did not go through.
            QCOMPARE(d.result(), int(QDialog::Rejected));   // still open
        }
        // The full option line.
        haver_options o;
        HaverOptionsDialog d(nullptr, &o);
        auto *within = child<QCheckBox>(&d, "within");
        // The box can be used only once a date is given; the start date set next turns it on.
        QVERIFY(!within->isEnabled());
        child<QLineEdit>(&d, "start")->setText("1990q1");
        QVERIFY(within->isEnabled());
        child<QLineEdit>(&d, "end")->setText("2010q4");
        child<QLineEdit>(&d, "tvar")->setText("t");
        child<QLineEdit>(&d, "missing")->setText(".a");
        child<QComboBox>(&d, "case")->setCurrentIndex(1);
        child<QComboBox>(&d, "aggregation")->setCurrentIndex(0);
        boxes.clear();
        d.accept();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(haver_options_text(o), std::string(" fin(1990q1,2010q4)  tvar(t) hmissing(.a) case(upper) aggmethod(force)"));
        // Opened again: strict shown, the stored force kept; reset empties
        // the dates, the name and the code at once.
        HaverOptionsDialog again(nullptr, &o);
        // The list shows entry 2 although entry 0 was stored, while the stored text keeps
        // aggmethod(force) until something else is chosen.
        QCOMPARE(child<QComboBox>(&again, "aggregation")->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(&again, "case")->currentIndex(), 1);
        QCOMPARE(child<QLineEdit>(&again, "start")->text(), QString("1990q1"));
        ui_press_shown(child<QPushButton>(&again, "reset"));
        // Reset writes through to the stored options without OK. The case and the aggregation stay
        // in the text, even though the case list goes back to its first entry.
        QCOMPARE(haver_options_text(o), std::string(" case(upper) aggmethod(force)"));
        QCOMPARE(child<QComboBox>(&again, "case")->currentIndex(), 0);   // importcase 3
    }

    // The options dialog as typed into: keys in the four fields, OK
    // clicked. A refused field keeps the dialog open with its message and
    // stores nothing; what is accepted reaches the option text as typed.
    // No text that would change the command line (a backquote, a blank, a
    // control byte) passes into it.
    void typedOptions_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("tvar");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("key");       // the message; "" accepted
        QTest::addColumn<QString>("options");   // the option text when accepted
        // The date range ends in a blank even when no option follows it.
        QTest::newRow("years") << "1990" << "2000" << "" << "" << "" << " fin(1990,2000) ";
        // The end may equal the start; only an earlier end is refused.
        QTest::newRow("equal quarters") << "2000q1" << "2000q1" << "" << "" << "" << " fin(2000q1,2000q1) ";
        // With no end date the comma is left out as well.
        QTest::newRow("a day") << "01jan1990" << "" << "" << "" << "" << " fin(01jan1990) ";
        QTest::newRow("five characters") << "19900" << "" << "" << "" << "IMPORT_HAVER_MSGBOX_INVALID_START_DATE.WIN" << "";
        QTest::newRow("frequencies differ") << "1990" << "2000q1" << "" << ""
                                            << "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_FREQ.WIN" << "";
        QTest::newRow("end before start") << "2000q2" << "2000q1" << "" << ""
                                          << "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_END_START.WIN" << "";
        QTest::newRow("date with a macro") << "1990q`x'" << "" << "" << ""
                                           << "IMPORT_HAVER_MSGBOX_INVALID_START_DATE.WIN" << "";
        // The name has 21 letters and reaches the option text uncut.
        QTest::newRow("long time variable") << "" << "" << "abcdefghijklmnopqrstu" << "" << ""
                                            << " tvar(abcdefghijklmnopqrstu)";
        QTest::newRow("time variable, full stop") << "" << "" << "a.b" << ""
                                                  << "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN" << "";
        QTest::newRow("time variable, backquote") << "" << "" << "t`x" << ""
                                                  << "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN" << "";
        QTest::newRow("time variable, expression") << "" << "" << "t`=1" << ""
                                                   << "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN" << "";
        QTest::newRow("time variable, blank") << "" << "" << "t x" << ""
                                              << "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN" << "";
        QTest::newRow("time variable, dollar") << "" << "" << "t$x" << ""
                                               << "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN" << "";
        // A full stop with a small letter passes, as does a plain number such as -1. The capital
        // in .A, refused in the test above, and a second full stop do not.
        QTest::newRow("missing .z") << "" << "" << "" << ".z" << "" << " hmissing(.z)";
        QTest::newRow("missing -1") << "" << "" << "" << "-1" << "" << " hmissing(-1)";
        QTest::newRow("missing ..") << "" << "" << "" << ".." << "IMPORT_HAVER_MSGBOX_INVALID_MISSING_VALUE.WIN" << "";
        QTest::newRow("missing backquote") << "" << "" << "" << "`a'" << "IMPORT_HAVER_MSGBOX_INVALID_MISSING_VALUE.WIN"
                                           << "";
    }
    void typedOptions()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, tvar);
        QFETCH(QString, missing);
        QFETCH(QString, key);
        QFETCH(QString, options);
        haver_options o;
        HaverOptionsDialog d(nullptr, &o);
        QVERIFY(ui_show(&d));
        // The first element spells out std::pair, from which the type of the whole list follows;
        // the other braces are converted to it. Empty texts are skipped, so those fields stay
        // untouched.
        for (const auto &[name, text] : {std::pair{"start", start}, {"end", end}, {"tvar", tvar}, {"missing", missing}})
            if (!text.isEmpty())
                QVERIFY(ui_type_into(child<QLineEdit>(&d, name), text));
        QVERIFY(ui_press_shown(child<QPushButton>(&d, "ok")));
        if (key.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" / ")));
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(QString::fromStdString(haver_options_text(o)), options);
        } else {
            QCOMPARE(boxes, QStringList{ex(key.toUtf8().constData())});
            QVERIFY(d.isVisible());
            // The options started out empty and must still be so. An empty string and a null
            // QString compare equal.
            QCOMPARE(QString::fromStdString(haver_options_text(o)), QString());
        }
    }

    void cancelKeepsColumnWidthsForTheNextOpening()
    {
        {
            HaverImportDialog dlg(nullptr);
            auto *grid = child<QTableView>(&dlg, "series");
            QCOMPARE(grid->columnWidth(3), 380);
            grid->setColumnWidth(3, 210);
            child<QTableWidget>(&dlg, "databases")->setColumnWidth(1, 150);
            // Cancelling is what stores the widths. The inner block then destroys this dialog
            // before the next one is built, so the widths cannot come from a dialog that is still
            // open.
            dlg.reject();
        }
        HaverImportDialog next(nullptr);
        QCOMPARE(child<QTableView>(&next, "series")->columnWidth(3), 210);
        QCOMPARE(child<QTableWidget>(&next, "databases")->columnWidth(1), 150);
        // A saved sort is not applied again.
        QCOMPARE(child<QTableView>(&next, "series")->horizontalHeader()->sortIndicatorSection(), -1);
    }

    void missingLibraryClosesTheDialog()
    {
        const std::string saved = settings_net.haverdll;
        // Earlier tests have already bound the library, so the binding is dropped first to make
        // the dialog look at the new path.
        haver_binding_reset();
        settings_net.haverdll = "/nonexistent/libnothing.so";
        HaverImportDialog dlg(nullptr);
        QVERIFY(!dlg.ready());
        QCOMPARE(boxes, QStringList{ex("IMPORT_HAVER_MSGBOX_DLL_NOT_FOUND.WIN")});
        settings_net.haverdll = saved;
        // Drops the failed binding too, so that the next use starts again from the restored path.
        haver_binding_reset();
    }
};

// Makes the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HaverImportDialogTest)
#include "haver_import_dialog_test.moc"
