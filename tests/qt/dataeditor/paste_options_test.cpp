// The Paste Special dialog over a test clipboard: the delimiter radio that
// the text's first line chooses at opening, the delimiter bytes of every
// choice, an empty user delimiter (no preview, OK refused), the names box
// greyed by a first row that cannot give names, names made from the first
// row, the row and column counts of the preview and its column pager, the
// cell texts, and what OK hands to the grid's paste: the options record
// and the text held since the opening, whatever the clipboard holds then;
// and the paste itself, end to end, storing that text into the dataset.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/strval.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/paste_options_dialog.h"
#include "tests/qt/address_cap.h"
#include "ui/msgbox/gui_msgbox.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace grid_fixture;

namespace {

// The texts of the message boxes shown (answered at once).
std::vector<QString> boxes;
void answer_box(QMessageBox *b) { boxes.push_back(b->text()); }

// What the grid's paste received: the record and the text a reader made
// during the paste reads.
struct paste_call {
    int calls = 0;
    std::vector<uint8_t> record;
    std::string text;
} pasted;

int fake_paste(DataGrid *, const void *options)
{
    ++pasted.calls;
    const auto *b = static_cast<const uint8_t *>(options);
    pasted.record.assign(b, b + 7);
    ClipTextReader *r = cliptext_reader_create();
    ctr_load(r);
    pasted.text = r->text;
    ctr_destroy(r);
    return 0;
}

void set_clip(const QString &text) { QGuiApplication::clipboard()->setText(text); }

QString lines(int n, int columns, const char *first = nullptr)
{
    QString t;
    if (first) t += QString::fromUtf8(first) + "\n";
    for (int i = 0; i < n; ++i) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << QString::number(i * columns + c);
        t += cells.join('\t') + "\n";
    }
    return t;
}

QString checked_radio(CPasteSpecialDlg &d)
{
    for (QRadioButton *r : {d.rad_tab, d.rad_comma, d.rad_space, d.rad_white, d.rad_user})
        if (r->isChecked()) return r->objectName();
    return QString();
}

int shown_rows(CPasteSpecialDlg &d) { return d.preview->model()->rowCount(); }
int shown_cols(CPasteSpecialDlg &d) { return d.preview->model()->columnCount(); }

}  // namespace

class PasteOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        areas_register();
        strval_pools_start(1);
        par.processors = 1;
        par_set_processors(1);
        gui_msgbox_hooks.run = answer_box;
        QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 2));
    }
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void init()
    {
        boxes.clear();
        pasted = paste_call{};
    }
    void radioAtOpening();
    void delimiterCode();
    void emptyUserDelimiter();
    void wideUserDelimiter();
    void namesGreyed();
    void namesFromFirstRow();
    void rowCounts();
    void columnPager();
    void cellTexts();
    void okHandsHeldText();
    void noText();
    void hugeFirstLine();
    void pasteIntoDataset();
};

void PasteOptionsTest::radioAtOpening()
{
    const struct {
        const char *text;
        const char *radio;
    } cases[] = {
        {"a\tb,c\n1\t2\n", "ctl1004"},   // a tab wins over a comma
        {"a,b\n1,2\n", "ctl1003"},
        {"a b\n1 2\n", "ctl1007"},
        {"alone\n", "ctl1004"},          // one token: tab
        {"a\tb\n1,2,3\n", "ctl1004"},    // only the first line counts
    };
    for (const auto &c : cases) {
        set_clip(QString::fromUtf8(c.text));
        CPasteSpecialDlg d(nullptr, nullptr);
        QVERIFY(ui_show(&d));
        QCOMPARE(checked_radio(d), QString(c.radio));
        QVERIFY(boxes.empty());
    }
    // The preview follows the radio that was chosen: two columns split on
    // the comma, the names box left unchecked (the first row is data).
    set_clip("p,q\n1,2\n3,4\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QCOMPARE(shown_cols(d), 2);
    QVERIFY(d.chk_names->isEnabled() && !d.chk_names->isChecked());
    QCOMPARE(shown_rows(d), 3);
    QCOMPARE(d.PreviewCell(2, 1), QString("4"));
    QCOMPARE(d.windowTitle(), QString("Paste Special"));
    QCOMPARE(d.height(), 450);
    QVERIFY(!d.chk_seq->isChecked());
}

void PasteOptionsTest::delimiterCode()
{
    set_clip("a\tb\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    const struct {
        QRadioButton *radio;
        const char *user;
        bool merge;
        int32_t want;
    } cases[] = {
        {d.rad_tab, "", false, ctr_delimiter_code('\t', false, true, false)},
        {d.rad_comma, "", false, ctr_delimiter_code(',', false, true, false)},
        {d.rad_space, "", true, ctr_delimiter_code(' ', false, false, false)},
        {d.rad_white, "", false, ctr_delimiter_code(0, true, true, false)},
        {d.rad_user, ";", false, ctr_delimiter_code(';', false, true, false)},
        {d.rad_user, "", true, ctr_delimiter_code(0, false, false, true)},
        // A character beyond ASCII has no byte of its own in UTF-8 text.
        {d.rad_user, "\u00a7", false, ctr_delimiter_code(0, false, true, true)},
    };
    for (const auto &c : cases) {
        QVERIFY(ui_click_check(c.radio));
        // The field takes keys only while "Other" is chosen.
        if (c.radio == d.rad_user) QVERIFY(ui_type_into(d.user_char, c.user));
        QVERIFY(ui_set_checked(d.chk_seq, c.merge));
        QCOMPARE(d.GetDelimiterCode(), c.want);
        // The record carries the same code.
        QCOMPARE(d.Options().delimiter, c.want);
    }
    // The edit takes one character.
    QVERIFY(ui_type_into(d.user_char, "xy"));
    QCOMPARE(d.user_char->text(), QString("x"));
}

void PasteOptionsTest::emptyUserDelimiter()
{
    set_clip("a;b\n1;2\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QVERIFY(ui_click_check(d.rad_user));
    QCOMPARE(d.user_char->text(), QString());
    QCOMPARE(shown_rows(d), 0);
    QCOMPARE(d.preview_label->text(), QString("Preview:"));
    QVERIFY(ui_click_button(d.ok));
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0], QString("A delimiter must be specified."));
    QCOMPARE(d.result(), (int)QDialog::Rejected);
    // Typing the character previews at once: two columns, two rows.
    QVERIFY(ui_type_into(d.user_char, ";"));
    QCOMPARE(shown_cols(d), 2);
    QCOMPARE(shown_rows(d), 2);
    QCOMPARE(d.PreviewCell(0, 1), QString("b"));
    QCOMPARE(d.preview_label->text(), QString("Preview: showing rows 1 to 2 of 2"));
}

// A character beyond ASCII typed as the delimiter cuts nothing: no byte of
// the text stands for it alone, and a cut at one of its bytes would leave
// halves of characters in the cells. OK refuses it as no delimiter.
void PasteOptionsTest::wideUserDelimiter()
{
    set_clip("a\u00a7b\n1\u00a72\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QVERIFY(ui_click_check(d.rad_user));
    QVERIFY(ui_type_into(d.user_char, "\u00a7"));
    QCOMPARE(d.user_char->text(), QString("\u00a7"));
    QCOMPARE(shown_rows(d), 0);
    QCOMPARE(d.preview_label->text(), QString("Preview:"));
    QVERIFY(ui_click_button(d.ok));
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0], QString("A delimiter must be specified."));
    QCOMPARE(d.result(), (int)QDialog::Rejected);
}

void PasteOptionsTest::namesGreyed()
{
    set_clip("2019\tregion\n5\teast\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QVERIFY(!d.chk_names->isEnabled());
    // A click on the greyed box does nothing; checked by the program all
    // the same (no user reaches that state), the record still says no names.
    QVERIFY(!ui_click_check(d.chk_names));
    QVERIFY(!d.chk_names->isChecked());
    d.chk_names->setChecked(true);
    QCOMPARE((int)d.Options().first_row_names, 0);
    // The first row is data: two rows, columns "<var 1>" and "<var 2>".
    QCOMPARE(shown_rows(d), 2);
    QCOMPARE(d.PreviewHeader(0), QString("<var 1>"));
    QCOMPARE(d.PreviewCell(0, 0), QString("2019"));

    set_clip("year\tregion\n2019\teast\n");
    CPasteSpecialDlg n(nullptr, nullptr);
    QVERIFY(ui_show(&n));
    QVERIFY(n.chk_names->isEnabled());
    QVERIFY(ui_click_check(n.chk_names));
    QVERIFY(n.chk_names->isChecked());
    QCOMPARE((int)n.Options().first_row_names, 1);
}

void PasteOptionsTest::namesFromFirstRow()
{
    set_clip("Total Sales\tRegion\tif\n10\teast\t1\n20\twest\t2\n");
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    // "if" cannot be a name, so the box is greyed; with names the first
    // row's texts become names by the name maker.
    QVERIFY(!d.chk_names->isEnabled());
    set_clip("Total Sales\tRegion\n10\teast\n20\twest\n");
    CPasteSpecialDlg n(nullptr, nullptr);
    QVERIFY(ui_show(&n));
    QVERIFY(n.chk_names->isEnabled());
    QVERIFY(ui_click_check(n.chk_names));
    QVERIFY(n.chk_names->isChecked());
    QCOMPARE(n.PreviewHeader(0), QString("totalsales"));
    QCOMPARE(n.PreviewHeader(1), QString("region"));
    QCOMPARE(shown_rows(n), 2);
    QCOMPARE(n.PreviewCell(1, 1), QString("west"));
    // Unchecked: every column numbered, the names row is data.
    QVERIFY(ui_click_check(n.chk_names));
    QCOMPARE(n.PreviewHeader(0), QString("<var 1>"));
    QCOMPARE(n.PreviewHeader(1), QString("<var 2>"));
    QCOMPARE(shown_rows(n), 3);
    QCOMPARE(n.PreviewCell(0, 0), QString("Total Sales"));
}

void PasteOptionsTest::rowCounts()
{
    const struct {
        int rows;
        bool names;
        int shown;
        const char *label;
    } cases[] = {
        {30, false, 30, "Preview: showing rows 1 to 30 of 30"},
        {29, true, 29, "Preview: showing rows 1 to 29 of 29"},
        {80, false, 50, "Preview: showing the first 50 rows"},
        {79, true, 50, "Preview: showing the first 50 rows"},
    };
    for (const auto &c : cases) {
        set_clip(lines(c.rows, 3, c.names ? "a\tb\tc" : nullptr));
        CPasteSpecialDlg d(nullptr, nullptr);
        QVERIFY(ui_show(&d));
        if (c.names) QVERIFY(ui_click_check(d.chk_names));
        QCOMPARE(d.chk_names->isChecked(), c.names);
        QCOMPARE(shown_rows(d), c.shown);
        QCOMPARE(d.preview_label->text(), QString(c.label));
        // The last row shown holds that row's first number.
        QCOMPARE(d.PreviewCell(c.shown - 1, 0), QString::number((c.shown - 1) * 3));
    }
}

void PasteOptionsTest::columnPager()
{
    set_clip(lines(3, 300));
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QCOMPARE(d.PreviewVariables(), 300);
    QCOMPARE(shown_cols(d), 250);
    QVERIFY(!d.page_label->isHidden());
    QCOMPARE(d.page_label->text(), QString("Columns 1 to 250 of 300"));
    QVERIFY(d.next_cols->isEnabled());
    QVERIFY(!d.prev_cols->isEnabled());
    QVERIFY(ui_click_button(d.next_cols));
    QCOMPARE(d.ColumnOffset(), 250);
    QCOMPARE(d.page_label->text(), QString("Columns 251 to 300 of 300"));
    QCOMPARE(shown_cols(d), 50);
    QCOMPARE(d.PreviewHeader(0), QString("<var 251>"));
    QCOMPARE(d.PreviewCell(2, 49), QString::number(2 * 300 + 299));
    QVERIFY(!d.next_cols->isEnabled());
    QVERIFY(d.prev_cols->isEnabled());
    // Next at the end stays; an option change goes back to the first page.
    QVERIFY(!ui_click_button(d.next_cols));
    // The pager's own guard, for a call at the end that no click can make.
    d.NextColumns();
    QCOMPARE(d.ColumnOffset(), 250);
    QVERIFY(ui_click_check(d.chk_quotes));
    QCOMPARE(d.ColumnOffset(), 0);
    QCOMPARE(d.page_label->text(), QString("Columns 1 to 250 of 300"));
    QVERIFY(ui_click_button(d.next_cols));
    QVERIFY(ui_click_button(d.prev_cols));
    QCOMPARE(d.ColumnOffset(), 0);
    // Widths stay within 40 and 295 pixels.
    for (int c = 0; c < shown_cols(d); ++c) {
        const int w = d.preview->columnWidth(c);
        QVERIFY2(w >= 40 && w <= 295, qPrintable(QString::number(w)));
    }

    // 250 columns or fewer: no pager.
    set_clip(lines(2, 250));
    CPasteSpecialDlg one(nullptr, nullptr);
    QVERIFY(ui_show(&one));
    QVERIFY(one.page_label->isHidden());
    QVERIFY(one.next_cols->isHidden());
    QCOMPARE(shown_cols(one), 250);
}

void PasteOptionsTest::cellTexts()
{
    const std::string long_text(150, 'x');
    set_clip(QString::fromUtf8("\"a\tb\"\t1234567\t1,234\t" + long_text + "\tq\n" + "x\t.\t5\tshort\t\"r\"\n"));
    CPasteSpecialDlg d(nullptr, nullptr);
    QVERIFY(ui_show(&d));
    QVERIFY(ui_click_check(d.rad_tab));
    QVERIFY(ui_click_check(d.chk_quotes));
    QCOMPARE(shown_cols(d), 5);
    // A quoted tab stays in its cell and shows as blanks to position 8.
    QCOMPARE(d.PreviewCell(0, 0), QString("\"a      b\""));
    // Numbers through "%15.0g", thousands separators read.
    QCOMPARE(d.PreviewCell(0, 1), QString("1234567"));
    QCOMPARE(d.PreviewCell(1, 1), QString("."));
    QCOMPARE(d.PreviewCell(0, 2), QString("1234"));
    // A long text cell is cut, the cut shown.
    QCOMPARE(d.PreviewCell(0, 3), QString::fromStdString(std::string(97, 'x') + "..."));
    QCOMPARE(d.PreviewCell(1, 3), QString("short"));
    QCOMPARE(d.PreviewCell(1, 4), QString("\"r\""));
    // Stripping the quotes.
    QVERIFY(ui_click_check(d.chk_strip));
    QCOMPARE(d.PreviewCell(0, 0), QString("a       b"));
    QCOMPARE(d.PreviewCell(1, 4), QString("r"));
    // Without quote binding the quoted tab splits the cell.
    QVERIFY(ui_click_check(d.chk_quotes));
    QCOMPARE(shown_cols(d), 6);
    // Sequential delimiters: "1,,2" is three cells apart, two as one.
    set_clip("1,,2\n");
    CPasteSpecialDlg s(nullptr, nullptr);
    QVERIFY(ui_show(&s));
    QCOMPARE(shown_cols(s), 3);
    QVERIFY(ui_click_check(s.chk_seq));
    QCOMPARE(shown_cols(s), 2);
    QCOMPARE(s.PreviewCell(0, 1), QString("2"));
    // A number shows whole also when its "%15.0g" text is longer than any
    // token of its column, as the paste will store it.
    set_clip("1e5\t2e3\n1e10\t3\n-1e-9\t1\n");
    CPasteSpecialDlg n(nullptr, nullptr);
    QVERIFY(ui_show(&n));
    const struct {
        int row, column;
        const char *text;
    } numbers[] = {{0, 0, "100000"}, {1, 0, "10000000000"}, {2, 0, "-1.00000000e-09"}, {0, 1, "2000"}, {1, 1, "3"}};
    for (const auto &c : numbers) QCOMPARE(n.PreviewCell(c.row, c.column), QString(c.text));
}

void PasteOptionsTest::okHandsHeldText()
{
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    e.g->ep.paste = fake_paste;
    set_clip("name,age\nann,31\n");
    {
        CPasteSpecialDlg d(nullptr, e.g);
        QVERIFY(ui_show(&d));
        QVERIFY(ctr_text_held());
        QCOMPARE(checked_radio(d), QString("ctl1003"));
        QVERIFY(ui_click_check(d.chk_names));
        QVERIFY(ui_click_check(d.chk_quotes));
        QVERIFY(ui_click_check(d.chk_strip));
        // Another program changes the clipboard while the dialog is open.
        set_clip("other\ttext\n");
        QCOMPARE(d.PreviewHeader(0), QString("name"));
        QVERIFY(ui_click_button(d.ok));
        QCOMPARE(d.result(), (int)QDialog::Accepted);
        QVERIFY(boxes.empty());
        QCOMPARE(pasted.calls, 1);
        const std::vector<uint8_t> want = {1, 1, 1, ',', 0, 1, 0};
        QCOMPARE(pasted.record, want);
        QCOMPARE(pasted.text, std::string("name,age\nann,31\n"));
    }
    // Closed: readers read the clipboard again.
    QVERIFY(!ctr_text_held());
    ClipTextReader *r = cliptext_reader_create();
    QCOMPARE(ctr_load(r), (int)CTR_OK);
    QCOMPARE(r->text, std::string("other\ttext\n"));
    ctr_destroy(r);
    // Cancel pastes nothing.
    CPasteSpecialDlg c(nullptr, e.g);
    QVERIFY(ui_show(&c));
    QVERIFY(ui_click_button(c.cancel));
    QCOMPARE(c.result(), (int)QDialog::Rejected);
    QCOMPARE(pasted.calls, 1);
}

// A first line of millions of cells (a clipboard of tabs) is looked at
// cell by cell: opening the dialog asks for no memory by the cell count.
// The session runs under a limit of 600 MB above its size, which a copy of
// every cell (32 bytes each) would pass.
void PasteOptionsTest::hugeFirstLine()
{
    if (!ADDRESS_CAP_WORKS) QSKIP("the sanitizer reserves more address space than the limit");
    const rlim_t size = address_size_now();
    if (size == 0) QSKIP("the session's size cannot be read");
    set_clip(QString(30000000, QLatin1Char('\t')) + "\n");
    rlimit old;
    QVERIFY(address_cap_set(size + (600ull << 20), &old));
    {
        CPasteSpecialDlg d(nullptr, nullptr);
        QCOMPARE(checked_radio(d), QString("ctl1004"));
        // More columns than a dataset holds: the preview's own message.
        QCOMPARE(boxes, std::vector<QString>{QString("Unable to allocate memory due to width.")});
        QCOMPARE(shown_rows(d), 0);
    }
    setrlimit(RLIMIT_AS, &old);
    set_clip(QString());
}

void PasteOptionsTest::noText()
{
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    e.g->ep.paste = fake_paste;
    QGuiApplication::clipboard()->clear();
    CPasteSpecialDlg d(nullptr, e.g);
    QVERIFY(ui_show(&d));
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0], QString("Text format not available on the clipboard."));
    QCOMPARE(checked_radio(d), QString());
    QCOMPARE(shown_rows(d), 0);
    // Text that arrives later is not the dialog's: still no rows.
    set_clip("a\tb\n1\t2\n");
    QVERIFY(ui_click_check(d.rad_tab));
    QCOMPARE(shown_rows(d), 0);
    QVERIFY(ui_click_button(d.ok));
    QCOMPARE(boxes.size(), size_t(2));
    QCOMPARE(boxes[1], QString("The clipboard does not hold data that can be pasted."));
    QCOMPARE(pasted.calls, 0);
    QCOMPARE(d.result(), (int)QDialog::Rejected);
}

void PasteOptionsTest::pasteIntoDataset()
{
    QVERIFY(make_dataset({{"x", ST_BYTE, "%8.0g"}}, 2));
    QVERIFY(kbd_ring_setup(1 << 16) == 0);
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    gcm_refresh(e.g->colmap);
    e.g->ep.refresh(e.g, 15, nullptr, 0);
    // The cursor in the empty column right of x.
    e.g->cur_col = 2;
    e.g->cur_row = 1;
    e.g->sel->cb.set_cell(e.g->sel, 1, 2);
    set_clip("Total Sales;Region\n10;\"east\"\n20;west\n");
    {
        CPasteSpecialDlg d(nullptr, e.g);
        QVERIFY(ui_show(&d));
        QVERIFY(ui_click_check(d.rad_user));
        QVERIFY(ui_type_into(d.user_char, ";"));
        QVERIFY(d.chk_names->isEnabled());
        QVERIFY(ui_click_check(d.chk_names));
        QVERIFY(ui_click_check(d.chk_quotes));
        QVERIFY(ui_click_check(d.chk_strip));
        QCOMPARE(d.PreviewHeader(0), QString("totalsales"));
        set_clip("other\n");
        QVERIFY(ui_click_button(d.ok));
        QCOMPARE(d.result(), (int)QDialog::Accepted);
    }
    kbd_ring_release();
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : qPrintable(boxes[0]));
    QCOMPARE((int)dsa_sys.mirror.K, 3);
    QCOMPARE(std::string(dsa_sys.mirror.nam + DSA_NAME_SLOT), std::string("totalsales"));
    QCOMPARE(std::string(dsa_sys.mirror.nam + 2 * DSA_NAME_SLOT), std::string("region"));
    QCOMPARE(dsa_cell_number(dsa_sys.mirror.typ[1], dsa_cell(2, 2)), 20.0);
    char buf[ST_STR_MAX + 1];
    QCOMPARE(std::string(dsa_get_str(dsa_sys.cur, 3, 1, buf)), std::string("east"));
    QCOMPARE(std::string(dsa_get_str(dsa_sys.cur, 3, 2, buf)), std::string("west"));
}

QTEST_MAIN(PasteOptionsTest)
#include "paste_options_test.moc"
