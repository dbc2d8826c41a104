// The Excel import's cell-range dialog on the offscreen platform: the
// fields it opens with, the checks in order with their messages, Reset to
// the used range, and what OK and Cancel hand back.

#include <string>
#include <vector>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "ui/dataeditor/import_excel_range.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/user_input.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Opens CImportExcelRangeDlg on four caller-owned strings and a used range given as numbers, then
// types and clicks in it as a user would. Message boxes never wait for a click: a hook set once in
// initTestCase stores their texts in boxes, and init empties that list before each case and each
// data row. A test therefore reads boxes to see what the dialog complained about, and the caller's
// strings to see what it wrote back. Expected texts come from the same ui_ex table, with a few
// spelled out literally as a cross-check.
struct box_seen {
    std::string text, detail;
};
std::vector<box_seen> boxes;

// The buffer is static and each call overwrites it, but fromUtf8 copies the bytes, so a QString
// returned earlier stays valid.
QString ui_ex(const char *key)
{
    static char buf[4096];
    return QString::fromUtf8(l10n_text("ui_ex", key, buf, sizeof buf));
}

// The ui_ex text of key with {0} and {1} replaced by the arguments.
std::string filled(const char *key, const QString &a, const QString &b = QString())
{
    // The replacements run in turn over the whole string. With b left out, a {1} in the text is
    // replaced by nothing, so a one-argument message needs no separate helper.
    QString s = ui_ex(key);
    s.replace(QStringLiteral("{0}"), a).replace(QStringLiteral("{1}"), b);
    return s.toStdString();
}

}  // namespace

// Qt Test pairs rangeChecks with rangeChecks_data by name and runs it once per row, calling init
// before each run; boxes therefore starts empty for each row.
class ImportExcelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { boxes.clear(); }
    void rangeOpensWithTexts();
    void rangeChecks_data();
    void rangeChecks();
    void rangeResetAndCancel();
};

void ImportExcelTest::initTestCase()
{
    sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    areas_register();
    // Stands in for running the box. Recording the texts and calling done(0) at once keeps a modal
    // loop from blocking the test. The main text and the informative text are kept apart because
    // the range messages use both.
    gui_msgbox_hooks.run = [](QMessageBox *b) {
        boxes.push_back({b->text().toStdString(), b->informativeText().toStdString()});
        b->done(0);
    };
}

void ImportExcelTest::rangeOpensWithTexts()
{
    QString c1 = "b", c2 = "E", r1 = "3", r2 = "20";
    // The last four arguments are the used range: first and last column, then first and last row.
    // Columns count from 1, so 2 and 5 are B and E. The opening texts match that range, apart from
    // the lower-case b.
    CImportExcelRangeDlg dlg(nullptr, c1, c2, r1, r2, 2, 5, 3, 20);
    QVERIFY(ui_show(&dlg));
    QCOMPARE(dlg.windowTitle(), ui_ex("IMPORT_EXCEL_CELL_RANGE_TITLE_EDIT_CELL_RANGE"));
    QCOMPARE(dlg.windowTitle(), QString("Edit cell range"));
    QCOMPARE(dlg.upper_group->title(), ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_UPPER_LEFT_CELL"));
    QCOMPARE(dlg.lower_group->title(), ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_LOWER_RIGHT_CELL"));
    QCOMPARE(dlg.col1_label->text(), ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_COLUMN"));
    QCOMPARE(dlg.row2_label->text(), ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_ROW"));
    QCOMPARE(dlg.col1_edit->text(), QString("b"));
    QCOMPARE(dlg.col2_edit->text(), QString("E"));
    QCOMPARE(dlg.row1_edit->text(), QString("3"));
    QCOMPARE(dlg.row2_edit->text(), QString("20"));
    QCOMPARE(dlg.ok->text(), ui_ex("BTN_OK"));
    QCOMPARE(dlg.cancel->text(), ui_ex("BTN_CANCEL"));
    // lower-case letters pass and come back exactly as typed
    QVERIFY(ui_click_button(dlg.ok));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(boxes.empty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(c1, QString("b"));
}

// Each row holds the four texts to type and the one message they must produce. A row that breaks
// more than one rule also pins down the order of the checks.
void ImportExcelTest::rangeChecks_data()
{
    QTest::addColumn<QString>("c1");
    QTest::addColumn<QString>("c2");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<QString>("text");     // main text expected
    QTest::addColumn<QString>("detail");   // detail expected ("" none)
    // Bounds of every row: columns B..E, rows 3..20.
    auto key = [](const char *k) { return ui_ex(k); };
    // Converts to QString because the columns are declared as QString, and the streamed value must
    // have the column's type.
    auto fmt = [](const char *k, const QString &a, const QString &b = QString()) {
        return QString::fromStdString(filled(k, a, b));
    };
    // The upper row is x here, yet the expected message is about the column, so the column text is
    // judged before the row text.
    QTest::newRow("B1 as column") << "B1" << "E" << "x" << "20"
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_LEFT_NOT_VALID_COL_FMT", "B1") << "";
    QTest::newRow("A B as column") << "A B" << "E" << "3" << "20"
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_LEFT_NOT_VALID_COL_FMT", "A B") << "";
    // The placeholder is filled with the empty text itself, so an empty field gets the same
    // message as a malformed one.
    QTest::newRow("empty lower column") << "B" << "" << "3" << "20"
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_RIGHT_NOT_VALID_COL_FMT", "") << "";
    QTest::newRow("empty upper row") << "B" << "E" << "" << "20"
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_LEFT_NOT_VALID_ROW_FMT", "") << "";
    QTest::newRow("empty lower row") << "B" << "E" << "3" << ""
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_RIGHT_NOT_VALID_ROW_FMT", "") << "";
    // Both columns lie inside B..E, so nothing but their order can be at fault.
    QTest::newRow("C before B") << "C" << "B" << "3" << "20"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_GREATER_THAN_RIGHT")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_GREATER_THAN_RIGHT_FMT", "C", "B");
    // Compared as text, "10" would sort before "9" and pass; the message appears only if rows are
    // compared as numbers. Both are within 3..20.
    QTest::newRow("10 above 9") << "B" << "E" << "10" << "9"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_GREATER_THAN_LOWER")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_GREATER_THAN_LOWER_FMT", "10", "9");
    // A is column 1, one below the bound of 2. The detail names the allowed bounds, B and E, not
    // the text typed.
    QTest::newRow("left A") << "A" << "E" << "3" << "20"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_COL_OUT_OF_RANGE")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_COL_OUT_OF_RANGE_FMT", "B", "E");
    QTest::newRow("right F") << "B" << "F" << "3" << "20"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_RIGHT_COL_OUT_OF_RANGE")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_RIGHT_COL_OUT_OF_RANGE_FMT", "B", "E");
    // Equal rows pass the order check and both lie below 3, so this row shows that the upper row
    // is reported ahead of the lower one.
    QTest::newRow("0 rows") << "B" << "E" << "0" << "0"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_ROW_OUT_OF_RANGE")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_ROW_OUT_OF_RANGE_FMT", "3", "20");
    QTest::newRow("lower 21") << "B" << "E" << "3" << "21"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE_FMT", "3", "20");
    // 4294967299 is 3 modulo 2^32: a wrapped conversion would pass it.
    QTest::newRow("11 digits") << "B" << "E" << "3" << "4294967299"
        << key("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE")
        << fmt("IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE_FMT", "3", "20");
}

// Starts from a valid range, overwrites all four fields with the row's texts and expects a single
// message. The same dialog is then corrected and accepted, which shows that a refused OK leaves it
// usable.
void ImportExcelTest::rangeChecks()
{
    QFETCH(QString, c1);
    QFETCH(QString, c2);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QString a = "B", b = "E", c = "3", d = "20";
    CImportExcelRangeDlg dlg(nullptr, a, b, c, d, 2, 5, 3, 20);
    QVERIFY(ui_show(&dlg));
    QVERIFY(ui_type_into(dlg.col1_edit, c1));
    QVERIFY(ui_type_into(dlg.col2_edit, c2));
    QVERIFY(ui_type_into(dlg.row1_edit, r1));
    QVERIFY(ui_type_into(dlg.row2_edit, r2));
    QTest::mouseClick(dlg.ok, Qt::LeftButton);
    // The count comes first because QCOMPARE leaves the function on failure, so boxes[0] below is
    // not read from an empty list.
    QCOMPARE(int(boxes.size()), 1);
    QCOMPARE(QString::fromStdString(boxes[0].text), text);
    QCOMPARE(QString::fromStdString(boxes[0].detail), detail);
    // the arguments are filled in, not left as placeholders
    if (QByteArray(QTest::currentDataTag()) == "C before B")
        QCOMPARE(QString::fromStdString(boxes[0].detail), QString("Column C is after column B."));
    if (QByteArray(QTest::currentDataTag()) == "0 rows")
        QCOMPARE(QString::fromStdString(boxes[0].detail), QString("Rows run from 3 to 20."));
    // stays open, nothing written back
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The four strings joined: B, E, 3 and 20 as they were before the dialog opened.
    QCOMPARE(a + b + c + d, QString("BE320"));
    // fixing the fields lets OK through
    boxes.clear();
    QVERIFY(ui_type_into(dlg.col1_edit, "c"));
    QVERIFY(ui_type_into(dlg.col2_edit, "D"));
    QVERIFY(ui_type_into(dlg.row1_edit, "4"));
    QVERIFY(ui_type_into(dlg.row2_edit, "19"));
    QVERIFY(ui_click_button(dlg.ok));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(boxes.empty());
    // The lower-case c comes back as typed, and 4 and 19 are inside 3..20, so the result differs
    // from the opening range in each field.
    QCOMPARE(a + ":" + b + ":" + c + ":" + d, QString("c:D:4:19"));
}

// The opening column C is number 3, outside the used columns 28 to 30, so Reset has something to
// change. Columns past Z take two letters: 28 is 26 + 2, hence AB, and 30 is 26 + 4, hence AD.
void ImportExcelTest::rangeResetAndCancel()
{
    QString a = "C", b = "C", c = "7", d = "7";
    {
        CImportExcelRangeDlg dlg(nullptr, a, b, c, d, 28, 30, 2, 61);
        QVERIFY(ui_show(&dlg));
        QTest::mouseClick(dlg.reset, Qt::LeftButton);
        QCOMPARE(dlg.col1_edit->text(), QString("AB"));
        QCOMPARE(dlg.col2_edit->text(), QString("AD"));
        QCOMPARE(dlg.row1_edit->text(), QString("2"));
        QCOMPARE(dlg.row2_edit->text(), QString("61"));
        // Reset leaves the caller's texts alone; Cancel hands back the opening texts
        QCOMPARE(a + b + c + d, QString("CC77"));
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(a + b + c + d, QString("CC77"));
    }
    {
        // the reset range always passes
        CImportExcelRangeDlg dlg(nullptr, a, b, c, d, 28, 30, 2, 61);
        // The strings still hold C, C, 7 and 7 after the cancelled dialog, so this one opens in
        // the same state and differs only in ending with OK.
        QVERIFY(ui_show(&dlg));
        QTest::mouseClick(dlg.reset, Qt::LeftButton);
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
        QVERIFY(boxes.empty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(a + ":" + b + ":" + c + ":" + d, QString("AB:AD:2:61"));
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ImportExcelTest)
#include "import_excel_test.moc"
