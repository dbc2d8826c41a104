// The Excel import dialog on the offscreen platform, over the openpyxl
// workbooks of tests/data/excel: the sheet list and its refusals, range
// texts in the preview and in the typed line, the size limit of XML
// workbooks, the column pager, the case option by importcase, the
// questions about the data in memory, and the typed line run by import.
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/dataeditor/import_excel_range.h"
#include "ui/filedlg/file_dialogs.h"
#include <QPushButton>
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_fixture.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace vm_test;

namespace {

const std::string DIR = KORVA_SOURCE_DIR "/tests/data/excel/";
const std::string BOOK = DIR + "book.xlsx";

QString work_dir() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()); }

QString fmt(const char *key, const QStringList &args)
{
    QString s = text(key);
    for (int i = 0; i < args.size(); ++i)
        s.replace(QStringLiteral("{%1}").arg(i), args[i]);
    return s;
}

// The dialog's preview once the edits' pending refresh has run (the
// refresh waits for a pause in the typing).
bool preview_settled(CImportExcelDlg &d)
{
    QTest::qWait(0);
    return QTest::qWaitFor([&] { return !d.timer->isActive(); }, 20000);
}

// The dialog as it opens over the desktop, on the screen.
bool open_dialog(CImportExcelDlg &d) { return ui_show(&d) && preview_settled(d); }

// Types the file's name into its field, then lets the pending preview load.
// A name with a line end is pasted, as no key types one. The field holds
// the name, or nothing after a file that is no workbook.
bool open_file(CImportExcelDlg &d, const std::string &name)
{
    if (!ui_type_into(d.file_edit, QString()))
        return false;
    ui_enter_text(d.file_edit, QString::fromStdString(name));
    const QString held = d.file_edit->text();
    return (held == QString::fromStdString(name) || held.isEmpty()) && preview_settled(d);
}

bool set_range(CImportExcelDlg &d, const char *range)
{
    return ui_type_into(d.range_edit, QString::fromLatin1(range)) && preview_settled(d);
}

// Chooses the sheet whose item starts with the prefix from the list; its
// row, -1 when there is none.
int select_sheet(CImportExcelDlg &d, const QString &prefix)
{
    for (int i = 0; i < d.sheet_list->count(); ++i)
        if (d.sheet_list->itemText(i).startsWith(prefix))
            return ui_choose_in_combo(d.sheet_list, i) && preview_settled(d) ? i : -2;
    return -1;
}

// Clicks OK; true when the dialog took it and closed.
bool press_ok(CImportExcelDlg &d)
{
    return ui_click_button(d.ok) && d.result() == int(QDialog::Accepted) && !d.isVisible();
}

// The line OK typed (without its carriage return), "" when none.
std::string typed_line()
{
    std::string s = drain();
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    return s;
}

// A copy of book.xlsx grown to exactly size bytes by a stored member.
bool padded_book(const std::string &path, int64_t size)
{
    std::ifstream in(BOOK, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int64_t pad = size - int64_t(bytes.size()) - 200;
    for (int round = 0; round < 2; ++round) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_ADDINZIP);
        if (!z)
            return false;
        if (zipOpenNewFileInZip64(z, "pad.bin", nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) != ZIP_OK)
            return false;
        const std::string block(1 << 20, 'p');
        for (int64_t left = pad; left > 0; left -= int64_t(block.size()))
            zipWriteInFileInZip(z, block.data(), unsigned(std::min<int64_t>(left, int64_t(block.size()))));
        zipCloseFileInZip(z);
        zipClose(z, nullptr);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        if (st.st_size == size)
            return true;
        pad += size - int64_t(st.st_size);
    }
    return false;
}

}  // namespace

class ImportExcelDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void opensEmpty();
    void sheetListAndPreview();
    void rangeTexts_data();
    void rangeTexts();
    void allEmptySheets();
    void longAndLineFeedNames();
    void loadFailures();
    void sizeLimit();
    void columnPager();
    void caseOption_data();
    void caseOption();
    void questions();
    void fileNames();
    void editRangeButton();
    void typedLineImports();
};

void ImportExcelDialogTest::initTestCase()
{
    QVERIFY(start("import_excel_dialog_test"));
    install_answers();
}

void ImportExcelDialogTest::init()
{
    boxes.clear();
    press_key.clear();
    drain();
    perm_settings.importcase = 3;
    QCOMPARE(run("clear\r"), 0);
    data_changed_count() = 0;
}

void ImportExcelDialogTest::opensEmpty()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QCOMPARE(d.windowTitle(), QString("Import Excel"));
    QCOMPARE(d.file_label->text(), text("IMPORT_EXCEL_LBL_EXCEL_FILE"));
    QCOMPARE(d.browse->text(), text("BTN_BROWSE"));
    QCOMPARE(d.first_row->text(), text("IMPORT_EXCEL_CHK_IMPORT_FIRST_ROW_AS_VARNAMES"));
    QCOMPARE(d.all_strings->text(), text("IMPORT_EXCEL_LBL_IMPORT_ALL_DATA_AS_STRINGS"));
    QCOMPARE(d.case_list->count(), 3);
    QCOMPARE(d.case_list->itemText(2), text("IMPORT_EXCEL_CASE_UPPER"));
    QVERIFY(d.store != nullptr);
    QVERIFY(d.file_edit->text().isEmpty());
    QCOMPARE(d.sheet_list->count(), 0);
    QVERIFY(d.range_edit->text().isEmpty());
    QVERIFY(!d.range_button->isEnabled());
    QVERIFY(!d.case_list->isEnabled());
    QVERIFY(!d.first_row->isChecked());
    QVERIFY(d.next_cols->isHidden() && d.prev_cols->isHidden() && d.pager_label->isHidden());
    QCOMPARE(d.preview_label->text(), text("IMPORT_EXCEL_LBL_PREVIEW"));
    // OK with nothing chosen: the first check's message, nothing typed
    QVERIFY(!press_ok(d));
    QCOMPARE(boxes, QStringList{text("IMPORT_EXCEL_MSGBOX_FILE_NOT_SELECTED") + "|"});
    QVERIFY(typed_line().empty());
}

void ImportExcelDialogTest::sheetListAndPreview()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, BOOK));
    QVERIFY(boxes.isEmpty());
    // the line-feed sheet (1) and the empty one (3) are left out; each item
    // keeps its own sheet's index
    QCOMPARE(d.sheet_list->count(), 3);
    QCOMPARE(d.sheet_list->itemText(0), QString("Sales B3:E63"));
    QCOMPARE(d.sheet_list->itemText(1), QString("abcdefghijklmnopqrstuvwxyz01234 C2:D5"));
    QCOMPARE(d.sheet_list->itemText(2), QString("wide A1:IQ2"));
    QCOMPARE(d.sheet_list->itemData(0).toInt(), 0);
    QCOMPARE(d.sheet_list->itemData(1).toInt(), 2);
    QCOMPARE(d.sheet_list->itemData(2).toInt(), 4);
    QCOMPARE(d.range_edit->text(), QString("B3:E63"));
    QVERIFY(d.range_button->isEnabled());
    QVERIFY(d.first_row->isEnabled());
    // without the name row: sheet rows 3 to 52 of the range's 61
    QAbstractItemModel *m = d.grid->model();
    QCOMPARE(m->rowCount(), 50);
    QCOMPARE(m->columnCount(), 5);
    QCOMPARE(d.preview_label->text(), fmt("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_ROWS_FMT", {"3", "52", "61"}));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("B"));
    QCOMPARE(m->index(0, 0).data().toString(), QString("3 "));
    QCOMPARE(m->index(0, 1).data().toString(), QString("region"));
    QCOMPARE(m->index(1, 2).data().toString(), QString("2000"));
    // the name row names the variables; the 50 rows are the data's first
    QVERIFY(ui_click_check(d.first_row));
    QVERIFY(d.case_list->isEnabled());
    QVERIFY(preview_settled(d));
    QCOMPARE(m->rowCount(), 50);
    QCOMPARE(d.preview_label->text(), fmt("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_ROWS_FMT", {"4", "53", "61"}));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("year"));
    QCOMPARE(m->index(49, 0).data().toString(), QString("53 "));
    QCOMPARE(m->index(0, 3).data().toString(), QString("0"));
    QCOMPARE(m->index(1, 4).data().toString(), QString("2.5"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft,
             Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::Alignment(Qt::AlignRight));
    // the same parameters again load nothing: the key stays the same
    // (the range typed again as it stands)
    const preview_load_key before = d.key;
    QVERIFY(set_range(d, "B3:E63"));
    QVERIFY(d.key == before);
    // the whole used range, no cellrange
    QVERIFY(press_ok(d));
    QCOMPARE(QString::fromStdString(typed_line()),
             QString("import excel \"%1\", sheet(\"Sales\") firstrow").arg(QString::fromStdString(BOOK)));
}

void ImportExcelDialogTest::rangeTexts_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("rows");      // preview rows
    QTest::addColumn<int>("columns");   // grid columns, the row number's included
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("option");   // the typed cellrange option
    const QString rows = text("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_ROWS_FMT");
    auto showing = [](const char *a, const char *b, const char *c) {
        return fmt("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_ROWS_FMT", {a, b, c});
    };
    QTest::newRow("B5 alone") << "B5" << 3 << 2 << showing("3", "5", "3") << " cellrange(B3:B5)";
    QTest::newRow("beyond") << "A1:Z100" << 50 << 5 << showing("3", "52", "61") << " cellrange(A1:Z100)";
    QTest::newRow("rows inverted") << "B10:E5" << 0 << 5 << text("IMPORT_EXCEL_LBL_PREVIEW")
                                   << " cellrange(B10:E5)";
    QTest::newRow("columns inverted") << "E3:B8" << 6 << 1 << showing("3", "8", "6") << " cellrange(E3:B8)";
    QTest::newRow("5B") << "5B:C4" << 2 << 3 << showing("3", "4", "2") << " cellrange(B3:C4)";
    QTest::newRow("no digits") << "C4:E" << 50 << 4 << showing("4", "53", "60") << " cellrange(C4:E63)";
    QTest::newRow("used range typed") << "b3:e63" << 50 << 5 << showing("3", "52", "61") << "";
}

void ImportExcelDialogTest::rangeTexts()
{
    QFETCH(QString, range);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, label);
    QFETCH(QString, option);
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, BOOK));
    QVERIFY(set_range(d, range.toLatin1().constData()));
    QCOMPARE(d.grid->model()->rowCount(), rows);
    QCOMPARE(d.grid->model()->columnCount(), columns);
    QCOMPARE(d.preview_label->text(), label);
    QVERIFY(press_ok(d));
    QCOMPARE(QString::fromStdString(typed_line()),
             QString("import excel \"%1\", sheet(\"Sales\")%2").arg(QString::fromStdString(BOOK), option));
}

void ImportExcelDialogTest::allEmptySheets()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, DIR + "empty.xlsx"));
    QVERIFY(boxes.isEmpty());
    QCOMPARE(d.sheet_list->count(), 0);
    QVERIFY(d.range_edit->text().isEmpty());
    QVERIFY(!d.range_button->isEnabled());
    QCOMPARE(d.grid->model()->rowCount(), 0);
    QCOMPARE(d.preview_label->text(), text("IMPORT_EXCEL_LBL_PREVIEW"));
    QVERIFY(!press_ok(d));
    QCOMPARE(boxes, QStringList{text("IMPORT_EXCEL_MSGBOX_WORKBOOK_NOT_SELECTED") + "|"});
    QVERIFY(typed_line().empty());
}

void ImportExcelDialogTest::longAndLineFeedNames()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, BOOK));
    QCOMPARE(select_sheet(d, "abcdef"), 1);
    QCOMPARE(d.range_edit->text(), QString("C2:D5"));
    QCOMPARE(d.grid->model()->rowCount(), 4);
    // the list shows 31 bytes; the line carries the whole name
    QVERIFY(press_ok(d));
    QCOMPARE(QString::fromStdString(typed_line()),
             QString("import excel \"%1\", sheet(\"abcdefghijklmnopqrstuvwxyz0123456789ABCD\")")
                 .arg(QString::fromStdString(BOOK)));
}

void ImportExcelDialogTest::loadFailures()
{
    const std::string junk = work_dir().toStdString() + "/junk.xlsx";
    std::ofstream(junk) << "not a workbook at all";
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    // a name that cannot be opened, as while it is typed: no message
    QVERIFY(open_file(d, work_dir().toStdString() + "/no such.xlsx"));
    QVERIFY(boxes.isEmpty());
    QCOMPARE(d.file_edit->text(), QString::fromStdString(work_dir().toStdString() + "/no such.xlsx"));
    // a folder, as passed while a path is typed: no message either
    QVERIFY(open_file(d, work_dir().toStdString()));
    QVERIFY(boxes.isEmpty());
    QCOMPARE(d.file_edit->text(), work_dir());
    // neither kind of workbook: the kit's message, and the edit is emptied
    QVERIFY(open_file(d, junk));
    QCOMPARE(boxes.size(), 1);
    // one text: its first line the box's text, the kit's reason its detail
    QVERIFY2(boxes[0].startsWith("Unable to load Excel file.|Error: \""), qPrintable(boxes[0]));
    QVERIFY(boxes[0].endsWith("\""));
    QVERIFY(d.file_edit->text().isEmpty());
    QVERIFY(!d.book);
    QCOMPARE(d.sheet_list->count(), 0);
    std::remove(junk.c_str());
}

void ImportExcelDialogTest::sizeLimit()
{
    const std::string over = work_dir().toStdString() + "/over.xlsx";
    const std::string at = work_dir().toStdString() + "/at.xlsx";
    QVERIFY(padded_book(over, 41943041));
    QVERIFY(padded_book(at, 41943040));
    settings_bound.excelxlsxlargefile = 0;
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, over));
        QCOMPARE(boxes, QStringList{text("IMPORT_EXCEL_MSGBOX_FILE_TOO_LARGE") + "|" +
                                    fmt("IMPORT_EXCEL_MSGBOX_FILE_TOO_LARGE_FMT", {"40"})});
        QVERIFY(d.file_edit->text().isEmpty());
        boxes.clear();
        QVERIFY(open_file(d, at));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(d.book_kind, 1);
        QCOMPARE(d.sheet_list->count(), 3);
    }
    settings_bound.excelxlsxlargefile = 1;
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, over));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(d.sheet_list->count(), 3);
    }
    settings_bound.excelxlsxlargefile = 0;
    std::remove(over.c_str());
    std::remove(at.c_str());
}

void ImportExcelDialogTest::columnPager()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, BOOK));
    QCOMPARE(select_sheet(d, "wide"), 2);
    QAbstractItemModel *m = d.grid->model();
    QVERIFY(!d.pager_label->isHidden());
    QCOMPARE(d.pager_label->text(), fmt("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_COLS_FMT", {"1", "250", "251"}));
    QCOMPARE(m->columnCount(), 251);
    QVERIFY(d.next_cols->isEnabled());
    QVERIFY(!d.prev_cols->isEnabled());
    QCOMPARE(m->headerData(250, Qt::Horizontal).toString(), QString("IP"));
    QVERIFY(ui_click_button(d.next_cols));
    QCOMPARE(d.col_offset, 250);
    QCOMPARE(d.pager_label->text(), fmt("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_COLS_FMT", {"251", "251", "251"}));
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("IQ"));
    QCOMPARE(m->index(1, 1).data().toString(), QString("251"));
    QVERIFY(!d.next_cols->isEnabled());
    QVERIFY(d.prev_cols->isEnabled());
    QVERIFY(!ui_click_button(d.next_cols));   // greyed: nothing beyond the last page
    QCOMPARE(d.col_offset, 250);
    QVERIFY(ui_click_button(d.prev_cols));
    QCOMPARE(d.col_offset, 0);
    QCOMPARE(m->columnCount(), 251);
    // a narrower range hides the pager again and starts at the first page
    QVERIFY(ui_click_button(d.next_cols));
    QVERIFY(set_range(d, "A1:IP2"));
    QCOMPARE(d.col_offset, 0);
    QVERIFY(d.pager_label->isHidden());
    QCOMPARE(m->columnCount(), 251);
}

void ImportExcelDialogTest::caseOption_data()
{
    QTest::addColumn<int>("importcase");
    QTest::addColumn<int>("selection");   // -1: the one the dialog opens with
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("options");
    QTest::newRow("cmddefault, preserve") << 3 << -1 << true << " firstrow";
    QTest::newRow("lower setting, preserve") << 1 << 0 << true << " firstrow case(preserve)";
    QTest::newRow("lower setting, opened") << 1 << -1 << true << " firstrow";
    QTest::newRow("preserve setting, lower") << 0 << 1 << true << " firstrow case(lower)";
    QTest::newRow("cmddefault, upper") << 3 << 2 << true << " firstrow case(upper)";
    QTest::newRow("unchecked") << 0 << 2 << false << "";
}

void ImportExcelDialogTest::caseOption()
{
    QFETCH(int, importcase);
    QFETCH(int, selection);
    QFETCH(bool, checked);
    QFETCH(QString, options);
    perm_settings.importcase = importcase;
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QCOMPARE(d.case_list->currentIndex(), importcase == 3 ? 0 : importcase);
    QVERIFY(open_file(d, BOOK));
    // The case list takes a choice only while the name row is checked:
    // "unchecked" chooses with it checked, then unchecks it.
    if (checked || selection >= 0)
        QVERIFY(ui_click_check(d.first_row));
    if (selection >= 0)
        QVERIFY(ui_choose_in_combo(d.case_list, selection));
    if (!checked && selection >= 0)
        QVERIFY(ui_click_check(d.first_row));
    QCOMPARE(d.first_row->isChecked(), checked);
    QVERIFY(preview_settled(d));
    QVERIFY(press_ok(d));
    QCOMPARE(QString::fromStdString(typed_line()),
             QString("import excel \"%1\", sheet(\"Sales\")%2").arg(QString::fromStdString(BOOK), options));
}

void ImportExcelDialogTest::questions()
{
    const QString lose = text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_1");
    const QString replace = text("MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_1");
    const QString expect_base = QString("import excel \"%1\", sheet(\"Sales\")").arg(QString::fromStdString(BOOK));
    // empty data in memory: no question, no clear
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, BOOK));
        QVERIFY(press_ok(d));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(QString::fromStdString(typed_line()), expect_base);
    }
    QCOMPARE(run("set obs 3\rgenerate x = _n\r"), 0);
    // changed data: the lose-changes question; No keeps the dialog open
    QVERIFY(data_changed_count() != 0);
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, BOOK));
        press_key = "BTN_NO";
        QVERIFY(!press_ok(d));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(lose + "|"));
        QVERIFY(typed_line().empty());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        boxes.clear();
        press_key = "BTN_YES";
        QVERIFY(press_ok(d));
        QCOMPARE(QString::fromStdString(typed_line()), expect_base + " clear");
    }
    // unchanged data that is there: the replace question
    data_changed_count() = 0;
    boxes.clear();
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, BOOK));
        press_key = "BTN_YES";
        QVERIFY(press_ok(d));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(replace + "|"));
        QCOMPARE(QString::fromStdString(typed_line()), expect_base + " clear");
    }
}

void ImportExcelDialogTest::fileNames()
{
    const std::string dir = work_dir().toStdString();
    const std::string quoted = dir + "/my \"book\".xlsx", dollar = dir + "/cost$x.xlsx", lf = dir + "/two\nlines.xlsx";
    for (const std::string &p : {quoted, dollar, lf})
        QVERIFY(QFile::copy(QString::fromStdString(BOOK), QString::fromStdString(p)));
    // leading and trailing blanks are dropped everywhere, so the workbook opens
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, "  " + BOOK + "  "));
        QCOMPARE(d.sheet_list->count(), 3);
        QVERIFY(d.grid->model()->rowCount() > 0);
        QVERIFY(press_ok(d));
        QCOMPARE(QString::fromStdString(typed_line()),
                 QString("import excel \"%1\", sheet(\"Sales\")").arg(QString::fromStdString(BOOK)));
    }
    // a double quote: compound quotes keep the name whole
    {
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, quoted));
        QVERIFY(press_ok(d));
        QCOMPARE(QString::fromStdString(typed_line()),
                 QString("import excel `\"%1\"', sheet(\"Sales\")").arg(QString::fromStdString(quoted)));
    }
    // a $ (a macro) or a line end (a second command): refused, nothing typed
    for (const std::string &p : {dollar, lf}) {
        boxes.clear();
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        QVERIFY(open_file(d, p));
        QCOMPARE(d.sheet_list->count(), 3);
        QVERIFY(!press_ok(d));
        QCOMPARE(boxes, QStringList{text("IMPORT_EXCEL_MSGBOX_VALID_FILE_NOT_SELECTED") + "|"});
        QVERIFY(typed_line().empty());
    }
    // Browse: the chosen name without its blanks; a line end is refused
    static std::string chosen;
    file_dialog_hooks.choose = [](const file_dialog_request &req, file_dialog_answer *ans) {
        QCOMPARE(req.filters.size(), size_t(2));
        QVERIFY(req.must_exist);
        ans->accepted = true;
        ans->path = chosen;
    };
    {
        boxes.clear();
        CImportExcelDlg d(nullptr);
        QVERIFY(open_dialog(d));
        chosen = " " + BOOK + "\t";
        QVERIFY(ui_click_button(d.browse));
        QCOMPARE(d.file_edit->text(), QString::fromStdString(BOOK));
        chosen = lf;
        QVERIFY(ui_click_button(d.browse));
        QCOMPARE(boxes, QStringList{text("IMPORT_EXCEL_MSGBOX_VALID_FILE_NOT_SELECTED") + "|"});
        QCOMPARE(d.file_edit->text(), QString::fromStdString(BOOK));
    }
    file_dialog_hooks.choose = nullptr;
    for (const std::string &p : {quoted, dollar, lf})
        std::remove(p.c_str());
}

void ImportExcelDialogTest::editRangeButton()
{
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, BOOK));
    QVERIFY(set_range(d, "B5"));
    // Cancel: the dialog's opening texts come back, both corners written
    QString opened;
    bool done = false;
    qt_when_modal([&](QWidget *w) {
        auto *r = qobject_cast<CImportExcelRangeDlg *>(w);
        if (r)
            opened = r->col1_edit->text() + r->row1_edit->text() + r->col2_edit->text() + r->row2_edit->text();
        done = r && ui_type_into(r->col1_edit, "D") && ui_click_button(r->cancel);
        // A step that failed leaves the window open: closed so that the
        // failure is reported.
        if (w->isVisible())
            static_cast<QDialog *>(w)->reject();
    });
    QVERIFY(ui_click_button(d.range_button));
    QVERIFY(done);
    QCOMPARE(opened, QString("B3B5"));
    QCOMPARE(d.range_edit->text(), QString("B3:B5"));
    // OK: the edited corners; Reset gives the used range
    done = false;
    qt_when_modal([&](QWidget *w) {
        auto *r = qobject_cast<CImportExcelRangeDlg *>(w);
        done = r && ui_click_button(r->reset) && ui_type_into(r->row2_edit, "10") && ui_click_button(r->ok);
        if (w->isVisible())
            static_cast<QDialog *>(w)->reject();
    });
    QVERIFY(ui_click_button(d.range_button));
    QVERIFY(done);
    QCOMPARE(d.range_edit->text(), QString("B3:E10"));
}

void ImportExcelDialogTest::typedLineImports()
{
    // the dialog's line, run by the import command itself
    const std::string quoted = work_dir().toStdString() + "/sales \"q1\".xlsx";
    QVERIFY(QFile::copy(QString::fromStdString(BOOK), QString::fromStdString(quoted)));
    CImportExcelDlg d(nullptr);
    QVERIFY(open_dialog(d));
    QVERIFY(open_file(d, quoted));
    QVERIFY(set_range(d, "B3:D10"));
    QVERIFY(ui_click_check(d.first_row));
    QVERIFY(ui_choose_in_combo(d.case_list, 2));
    QVERIFY(preview_settled(d));
    QVERIFY(press_ok(d));
    const std::string line = typed_line();
    QVERIFY(line.find("cellrange(B3:D10) firstrow case(upper)") != std::string::npos);
    QCOMPARE(run(line + "\r"), 0);
    QCOMPARE(dsa_sys.mirror.N, uint64_t(7));
    QCOMPARE(dsa_sys.mirror.K, 3u);
    QCOMPARE(QString(dsa_slot(dsa_sys.cur->nam, 0)), QString("REGION"));
    QCOMPARE(run("assert YEAR[7] == 2006 & UNITS[1] == 0\r"), 0);
    std::remove(quoted.c_str());
}

QTEST_MAIN(ImportExcelDialogTest)
#include "import_excel_dialog_test.moc"
