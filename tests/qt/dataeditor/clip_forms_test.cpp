// The grid's Copy: the text form (cells, names line, empty rows below the
// data, missing values, trimmed str#, strL kept, binary strL, labels), the
// private form byte for byte (header, descriptors, cells, strL references
// and tail), the reader's checks (sizes, counts, types, fields read within
// their width, formats and value-label names checked, older codes mapped,
// cells and strL references inside the block) and Copy on a test clipboard;
// the clipboard text reader: delimiter and names detection, quotes, cells of
// short and long lines, merged runs, and the number rule.

#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/language.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/vlab.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/winhost/window/dataclip_block.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/clip_paste.h"
#include "ui/dataeditor/de_prefs.h"
#include "tests/qt/dataeditor/grid_fixture.h"

#include <unistd.h>
#include "tests/qt/address_cap.h"
#include "ui/msgbox/gui_msgbox.h"
#include <QMessageBox>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

using namespace grid_fixture;

namespace {

void put_strl(int v, int64_t o, int type, const std::string &bytes)
{
    // A text's stored length counts its terminating NUL.
    const std::string b = type == STRVAL_TEXT ? bytes + '\0' : bytes;
    dsa_put_strl_bytes(dsa_sys.cur, v, (uint64_t)o, type, (int64_t)b.size(), b.data());
}

// n (double, labelled yn), s (str8), l (strL), b (byte) over 3 observations.
bool sample()
{
    if (!make_dataset({{"n", ST_DOUBLE, "%9.2f"}, {"s", 8, "%9s"}, {"l", ST_STRL, "%9s"}, {"b", ST_BYTE, "%8.0g"}},
                      3))
        return false;
    put_num(1, 1, 1.0);
    put_num(1, 2, 0x1p1023);                          // "."
    put_num(1, 3, dsa_missing_k(2));                  // ".b"
    put_str(2, 1, "  ab  ");
    put_str(2, 2, "x");
    put_str(2, 3, "");
    put_strl(3, 1, STRVAL_TEXT, "  ab  ");
    put_strl(3, 2, STRVAL_BINARY, std::string("a\0b", 3));
    // observation 3: an unset strL
    dsa_put_byte(dsa_sys.cur, 4, 1, 7);
    dsa_put_byte(dsa_sys.cur, 4, 2, 8);
    dsa_put_byte(dsa_sys.cur, 4, 3, 9);
    bool cut = false;
    var_label_set(1, "the number", &cut);
    return label_yn(1);
}

QString text_of(DataGrid *g, bool names, bool labels)
{
    std::u16string t;
    dataclip_options o;
    o.names = names;
    o.vlabels = labels;
    dataed_clip_text(g, o, &t);
    return QString::fromUtf16(t.data(), (qsizetype)t.size());
}

int32_t i32(const std::vector<char> &b, size_t at)
{
    int32_t x;
    std::memcpy(&x, b.data() + at, 4);
    return x;
}
double f64(const std::vector<char> &b, size_t at)
{
    double x;
    std::memcpy(&x, b.data() + at, 8);
    return x;
}
std::string fld(const std::vector<char> &b, size_t at, size_t w) { return std::string(b.data() + at, strnlen(b.data() + at, w)); }

void set_size(std::vector<char> &b)
{
    const double s = (double)b.size();
    std::memcpy(b.data() + 4, &s, 8);
}

// A block of one byte column with the given descriptor fields and rows.
std::vector<char> one_column(int32_t pid, uint16_t type, const std::string &name, const std::string &format,
                             const std::string &vlab, int rows, int width)
{
    std::vector<char> b((size_t)(DATACLIP_HEADER + DATACLIP_DESC + rows * width), '\0');
    std::memcpy(b.data(), &pid, 4);
    const int32_t one = 1;
    std::memcpy(b.data() + 12, &one, 4);
    std::memcpy(b.data() + 16, &rows, 4);
    char *d = b.data() + DATACLIP_HEADER;
    std::memcpy(d, &type, 2);
    std::memcpy(d + 2, name.data(), std::min<size_t>(name.size(), DATACLIP_NAME_W));
    std::memcpy(d + 452, format.data(), std::min<size_t>(format.size(), DATACLIP_FORMAT_W));
    std::memcpy(d + 509, vlab.data(), std::min<size_t>(vlab.size(), DATACLIP_VLAB_W));
    set_size(b);
    return b;
}

}  // namespace

class ClipFormsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        areas_register();
        strval_pools_start(1);
        par.processors = 1;
        par_set_processors(1);
    }
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void textForm();
    void privateForm();
    void privateFormEdges();
    void readerChecks();
    void readerFields();
    void copyToClipboard();
    void copyWithoutTheMemory();
    void readerDetection();
    void readerCells();
    void readerLongLine();
    void readerValues();
    void pasteNames();
    void pasteLogAndSingleCell();
};

void ClipFormsTest::textForm()
{
    QVERIFY(sample());
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    // One cell: bare text, no names, no line end.
    s->cb.set_cell(s, 1, 2);
    QCOMPARE(text_of(e.g, true, true), QString("ab"));
    // A 1 x 1 block is one cell as well.
    s->cb.set(s, GSEL_BLOCK, 1, 3, 1, 3);
    QCOMPARE(text_of(e.g, true, false), QString(".b"));
    // Rows below the data stay as empty lines; a column right of the data
    // is an empty cell; "." is empty, ".b" kept; str# trimmed, strL not; a
    // binary strL with a zero byte empty.
    s->cb.set(s, GSEL_BLOCK, 1, 1, 5, 4);
    QCOMPARE(text_of(e.g, true, false), QString("n\ts\tl\tb\t\r\n"
                                                "1.00\tab\t  ab  \t7\t\r\n"
                                                "\tx\t\t8\t\r\n"
                                                ".b\t\t\t9\t\r\n"
                                                "\t\t\t\t\r\n"));
    // Without names; with labels the labelled value is its label.
    s->cb.set(s, GSEL_BLOCK, 1, 1, 1, 2);
    QCOMPARE(text_of(e.g, false, true), QString("yes\r\n\r\n"));
    QCOMPARE(text_of(e.g, false, false), QString("1.00\r\n\r\n"));
}

void ClipFormsTest::privateForm()
{
    QVERIFY(sample());
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    s->cb.set(s, GSEL_BLOCK, 1, 1, 5, 9);   // rows below and a column right of the data
    std::vector<char> b;
    QVERIFY(dataed_clip_binary(e.g, 4242, &b));
    const size_t cells = 3 * 8 + 3 * 8 + 3 * 9 + 3 * 1;
    const size_t tail = 6 + 3;   // "  ab  " and the binary a\0b
    QCOMPARE(b.size(), (size_t)(20 + 4 * 638) + cells + tail);
    QCOMPARE(i32(b, 0), 4242);
    QCOMPARE(f64(b, 4), (double)b.size());
    QCOMPARE(i32(b, 12), 4);
    QCOMPARE(i32(b, 16), 3);
    const size_t d0 = 20;
    uint16_t t;
    std::memcpy(&t, b.data() + d0, 2);
    QCOMPARE(t, (uint16_t)ST_DOUBLE);
    QCOMPARE(fld(b, d0 + 2, 129), std::string("n"));
    QCOMPARE(fld(b, d0 + 131, 321), std::string("the number"));
    QCOMPARE(fld(b, d0 + 452, 57), std::string("%9.2f"));
    QCOMPARE(fld(b, d0 + 509, 129), std::string("yn"));
    std::memcpy(&t, b.data() + d0 + 638, 2);
    QCOMPARE(t, (uint16_t)8);
    QCOMPARE(fld(b, d0 + 638 + 131, 321), std::string());   // no label: all zero
    // Cells: the double column raw, the labelled value kept as its number.
    const size_t c0 = 20 + 4 * 638;
    QCOMPARE(f64(b, c0), 1.0);
    QCOMPARE(dataed_cell_double(ST_DOUBLE, b.data() + c0 + 16), dsa_missing_k(2));
    // str8 cells keep their padding.
    QCOMPARE(std::memcmp(b.data() + c0 + 24, "  ab  \0\0", 8), 0);
    // strL references: text, binary (whole, with its zero), the unset one
    // kind 130, length 0, offset at the tail position.
    const size_t r0 = c0 + 48, t0 = c0 + cells;
    QCOMPARE((uint8_t)b[r0], (uint8_t)130);
    QCOMPARE(i32(b, r0 + 1), 6);
    QCOMPARE(i32(b, r0 + 5), (int32_t)t0);
    QCOMPARE(std::string(b.data() + t0, 6), std::string("  ab  "));
    QCOMPARE((uint8_t)b[r0 + 9], (uint8_t)129);
    QCOMPARE(i32(b, r0 + 10), 3);
    QCOMPARE(std::string(b.data() + i32(b, r0 + 14), 3), std::string("a\0b", 3));
    QCOMPARE((uint8_t)b[r0 + 18], (uint8_t)130);
    QCOMPARE(i32(b, r0 + 19), 0);
    QCOMPARE(i32(b, r0 + 23), (int32_t)(t0 + 9));
    QCOMPARE((int)(int8_t)b[c0 + 75], 7);
}

void ClipFormsTest::privateFormEdges()
{
    QVERIFY(sample());
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    std::vector<char> b;
    struct row_case {
        int64_t c1, r1, c2, r2;
        int32_t columns, rows;
        size_t size;
    };
    const row_case cases[] = {
        {2, 2, 2, 2, 1, 1, 20 + 638 + 8},   // one cell
        {1, 4, 2, 6, 2, 0, 20 + 2 * 638},   // starts below the data
        {5, 1, 6, 3, 0, 0, 20},             // right of the last variable: the bare header
        {4, 2, 5, 3, 1, 2, 20 + 638 + 2},   // the column right of the data has no descriptor
    };
    for (const row_case &c : cases) {
        if (c.c1 == c.c2 && c.r1 == c.r2) s->cb.set_cell(s, c.r1, c.c1);
        else s->cb.set(s, GSEL_BLOCK, c.c1, c.r1, c.c2, c.r2);
        QVERIFY(dataed_clip_binary(e.g, 1, &b));
        QCOMPARE(i32(b, 12), c.columns);
        QCOMPARE(i32(b, 16), c.rows);
        QCOMPARE(b.size(), c.size);
        // The reader takes every one of them; the empty ones paste nothing.
        dataclip_plan plan;
        QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), 1, &plan),
                 c.columns && c.rows ? (int)DATACLIP_OK : (int)DATACLIP_EMPTY);
    }
}

void ClipFormsTest::readerChecks()
{
    dataclip_plan plan;
    std::vector<char> good = one_column(1, ST_BYTE, "v", "%8.0g", "", 2, 1);
    QCOMPARE(dataclip_plan_read(good.data(), (int64_t)good.size(), 1, &plan), (int)DATACLIP_OK);
    // The header's size one byte off either way.
    for (double delta : {-1.0, 1.0}) {
        std::vector<char> b = good;
        const double s = (double)b.size() + delta;
        std::memcpy(b.data() + 4, &s, 8);
        QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), 1, &plan), (int)DATACLIP_CORRUPT);
    }
    // More descriptors than the block holds, and negative counts.
    for (int32_t n : {2, 100000, -1}) {
        std::vector<char> b = good;
        std::memcpy(b.data() + 12, &n, 4);
        QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), 1, &plan), (int)DATACLIP_CORRUPT);
    }
    // Shorter than the header; an unknown type code (0, the file-position
    // code, 2046, 0x8001).
    QCOMPARE(dataclip_plan_read(good.data(), 19, 1, &plan), (int)DATACLIP_CORRUPT);
    for (uint16_t t : {(uint16_t)0, (uint16_t)0x8000, (uint16_t)2046, (uint16_t)0x8001}) {
        std::vector<char> b = one_column(1, t, "v", "", "", 1, 1);
        QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), 1, &plan), (int)DATACLIP_CORRUPT);
    }
    // Cells and strL references inside the block, checked in 64 bits.
    QVERIFY(dataclip_cell_inside(0, 10, 10));
    QVERIFY(!dataclip_cell_inside(1, 10, 10));
    QVERIFY(!dataclip_cell_inside(-1, 2, 10));
    QVERIFY(!dataclip_strl_inside(5, -1, 10));
    QVERIFY(!dataclip_strl_inside(2147483647, 2147483647, 10));
    QVERIFY(dataclip_strl_inside(10, 0, 10));
}

void ClipFormsTest::readerFields()
{
    dataclip_plan plan;
    // Full fields with no NUL inside them are read within their width.
    std::vector<char> b = one_column(7, ST_DOUBLE, std::string(129, 'a'), std::string(57, '%'), std::string(129, 'z'), 1, 8);
    std::memset(b.data() + DATACLIP_HEADER + 131, 'L', 321);
    QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), 7, &plan), (int)DATACLIP_OK);
    QCOMPARE(plan.cols[0].name.size(), (size_t)129);
    QCOMPARE(plan.cols[0].label, std::string(321, 'L'));
    QCOMPARE(plan.cols[0].format, std::string());    // the format parser refuses it
    QCOMPARE(plan.cols[0].vlabel, std::string());    // the name check refuses it
    struct field_case {
        int32_t pid;
        uint16_t type;
        const char *format, *vlab;
        const char *want_format, *want_vlab;
        uint16_t want_type;
        int width;
    };
    const field_case cases[] = {
        {7, ST_DOUBLE, "%9.2f", "yn", "%9.2f", "yn", ST_DOUBLE, 8},
        {8, ST_DOUBLE, "%9.2f", "yn", "%9.2f", "", ST_DOUBLE, 8},   // another process: no value-label name
        {7, ST_OLD_DOUBLE, "%10.0g", "", "%10.0g", "", ST_DOUBLE, 8},
        {7, ST_OLD_FLOAT, "", "", "", "", ST_FLOAT, 4},
        {7, ST_OLD_LONG, "%12.0g", "", "%12.0g", "", ST_LONG, 4},
        {7, ST_OLD_INT, "", "", "", "", ST_INT, 2},
        {7, ST_OLD_BYTE, "", "1bad", "", "", ST_BYTE, 1},
        {7, 12, "%12s", "", "%12s", "", 12, 12},
        {7, ST_STRL, "%9s", "", "%9s", "", ST_STRL, 9},
        {7, ST_BYTE, "junk", "", "", "", ST_BYTE, 1},
    };
    for (const field_case &c : cases) {
        std::vector<char> x = one_column(c.pid, c.type, "v", c.format, c.vlab, 1, 12);
        // A strL cell's reference: an empty text.
        if (c.type == ST_STRL) x[DATACLIP_HEADER + DATACLIP_DESC] = (char)DATACLIP_STRL_TEXT;
        QCOMPARE(dataclip_plan_read(x.data(), (int64_t)x.size(), 7, &plan), (int)DATACLIP_OK);
        QCOMPARE(plan.cols[0].format, std::string(c.want_format));
        QCOMPARE(plan.cols[0].vlabel, std::string(c.want_vlab));
        QCOMPARE(plan.cols[0].new_type, c.want_type);
        QCOMPARE(plan.cols[0].type, c.type);
        QCOMPARE(plan.cols[0].width, c.width);
    }
    // The older codes' single missing value becomes "."; other codes too.
    const int16_t old_int = 32767;
    QCOMPARE(dataed_cell_double(ST_OLD_INT, reinterpret_cast<const char *>(&old_int)), 0x1p1023);
    const int8_t byte_b = 102;
    QCOMPARE(dataed_cell_double(ST_BYTE, reinterpret_cast<const char *>(&byte_b)), dsa_missing_k(1));
    QCOMPARE(dataed_cell_double(12, "abcdefghijkl"), 0x1p1023);
}

void ClipFormsTest::copyToClipboard()
{
    QVERIFY(sample());
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    CDePrefManager::Instance().values.copy_varnames = 1;
    CDePrefManager::Instance().values.copy_value_labels = 0;
    s->cb.set(s, GSEL_BLOCK, 1, 1, 2, 2);
    dataed_copy(e.g);
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    QVERIFY(md);
    QCOMPARE(md->text(), QString("n\ts\r\n1.00\tab\r\n\tx\r\n"));
    const QByteArray raw = md->data(QString::fromLatin1(DATACLIP_MIME));
    std::vector<char> b(raw.begin(), raw.end());
    QCOMPARE(b.size(), (size_t)(20 + 2 * 638 + 2 * 8 + 2 * 8));
    QCOMPARE(i32(b, 0), (int32_t)getpid());
    dataclip_plan plan;
    QCOMPARE(dataclip_plan_read(b.data(), (int64_t)b.size(), (int32_t)getpid(), &plan), (int)DATACLIP_OK);
    QCOMPARE(plan.cols.size(), (size_t)2);
    QCOMPARE(plan.cols[0].vlabel, std::string("yn"));
    QCOMPARE(plan.cols[1].name, std::string("s"));
    // One cell: the bare text.
    s->cb.set_cell(s, 1, 1);
    dataed_copy(e.g);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("1.00"));
}

// A selection whose text the memory left cannot hold: Copy says the
// clipboard will not take the data and leaves the clipboard as it was,
// instead of ending the program on the refused allocation. The session
// runs under a limit of 40 MB above its size; the text of 4 million rows
// asks for about 100 MB.
void ClipFormsTest::copyWithoutTheMemory()
{
    if (!ADDRESS_CAP_WORKS) QSKIP("the sanitizer reserves more address space than the limit");
    const int64_t rows = 4000000;
    QVERIFY(make_dataset({{"n", ST_DOUBLE, "%9.2f"}}, rows));
    for (int64_t o = 1; o <= 3; ++o) put_num(1, o, 1.5);
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    CDePrefManager::Instance().values.copy_varnames = 1;
    CDePrefManager::Instance().values.copy_value_labels = 0;
    s->cb.set(s, GSEL_BLOCK, 1, 1, 1, rows);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    static std::vector<QString> shown;
    shown.clear();
    auto old_run = gui_msgbox_hooks.run;
    gui_msgbox_hooks.run = [](QMessageBox *b) { shown.push_back(b->text()); };
    const rlim_t size = address_size_now();
    if (size == 0) QSKIP("the session's size cannot be read");
    rlimit old;
    QVERIFY(address_cap_set(size + (40ull << 20), &old));
    dataed_copy(e.g);
    setrlimit(RLIMIT_AS, &old);
    gui_msgbox_hooks.run = old_run;
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // With the memory back, the same Copy goes through.
    s->cb.set(s, GSEL_BLOCK, 1, 1, 1, 3);
    dataed_copy(e.g);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("n\r\n1.50\r\n1.50\r\n1.50\r\n"));
}

namespace {

struct reader {
    ClipTextReader *r = cliptext_reader_create();
    ~reader() { ctr_destroy(r); }
};

// Every cell handed out for rows x columns, "|" between cells, "/" after rows.
QString cells(ClipTextReader *r, int64_t rows)
{
    QString out;
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t c = 0; c < ctr_columns(r); ++c) {
            std::string t;
            if (ctr_next_cell(r, &t) != CTR_OK) return "failed";
            out += (c ? "|" : "") + QString::fromStdString(t);
        }
        out += "/";
    }
    return out;
}

}  // namespace

void ClipFormsTest::readerDetection()
{
    struct detect_case {
        const char *text;
        bool quotes;
        char delimiter;
        bool names;
        int64_t columns, rows;
    };
    const detect_case cases[] = {
        {"a\tb\tc\r\n1\t2\t3\r\n", false, '\t', true, 3, 1},
        {"1\t2\t3\r\n4\t5\t6\r\n", false, '\t', false, 3, 2},
        {"a,b\n1,2\n", false, ',', true, 2, 1},
        {"a,b\tc\n1,2\t3\n", false, '\t', true, 2, 1},          // tab over comma
        {"\"x\ty\",b\n1,2\n", true, ',', true, 2, 1},            // the tab is quoted
        {"First Name\tage\n", false, '\t', true, 2, 0},
        {"a b\n", false, ' ', true, 2, 0},
        {"alone\n", false, '\t', true, 1, 0},
        {"if\tx\n", false, '\t', false, 2, 1},                     // a reserved word
        {"a-b\tc\n", false, '\t', true, 2, 0},                     // the name maker drops the hyphen
    };
    for (const detect_case &c : cases) {
        reader rd;
        QVERIFY(rd.r);
        ctr_pin_text(rd.r, QString::fromUtf8(c.text));
        ctr_set_quote_handling(rd.r, c.quotes);
        QCOMPARE(ctr_detect(rd.r), (int)CTR_OK);
        QCOMPARE((char)(ctr_delimiter(rd.r) & 0xFF), c.delimiter);
        QCOMPARE(ctr_names_detected(rd.r), c.names);
        QCOMPARE(ctr_scan(rd.r), (int)CTR_OK);
        QCOMPARE(ctr_columns(rd.r), c.columns);
        QCOMPARE(ctr_data_rows(rd.r), c.rows);
    }
    reader rd;
    ctr_pin_text(rd.r, "First Name\tage\n");
    ctr_detect(rd.r);
    QCOMPARE(QString(ctr_column_name(rd.r, 0)), QString("First Name"));
    QCOMPARE(QString(ctr_column_name(rd.r, 1)), QString("age"));
    // Nothing on the clipboard: status 2.
    QGuiApplication::clipboard()->clear();
    reader none;
    QCOMPARE(ctr_detect(none.r), (int)CTR_NO_TEXT);
    // The clipboard's text when nothing is pinned.
    QGuiApplication::clipboard()->setText("q,r\n1,2\n");
    reader live;
    QCOMPARE(ctr_detect(live.r), (int)CTR_OK);
    QCOMPARE((char)(ctr_delimiter(live.r) & 0xFF), ',');
}

void ClipFormsTest::readerCells()
{
    struct cell_case {
        const char *text;
        int32_t delimiter;
        bool quotes, names;
        int64_t rows;
        const char *want;
        const char *widths;
        const char *is_text;
        const char *first;   // the first cell of the text
    };
    const cell_case cases[] = {
        // Short lines are padded with empty cells.
        {"a\tb\tc\n1\t2\n4\t5\t6\n", ctr_delimiter_code('\t', false, true, false), false, true, 2, "1|2|/4|5|6/", "1 1 1",
         "0 0 0", "a"},
        // Whitespace mode: a run of blanks counts as one separator unless no-merge is set.
        {"1  2\n3 4\n", ctr_delimiter_code(' ', true, false, false), false, false, 2, "1|2/3|4/", "1 1", "0 0", "1"},
        {"1  2\n3 4\n", ctr_delimiter_code(' ', true, true, false), false, false, 2, "1||2/3|4|/", "1 1 1", "0 0 0", "1"},
        // A quoted delimiter and a quoted line end stay in the cell.
        {"\"a,b\",c\n\"x\ny\",z\n", ctr_delimiter_code(',', false, true, false), true, false, 2,
         "\"a,b\"|c/\"x\ny\"|z/", "5 1", "1 1", "\"a,b\""},
        // CR LF and a last line without its end.
        {"1,2\r\n3,4", ctr_delimiter_code(',', false, true, false), false, false, 2, "1|2/3|4/", "1 1", "0 0", "1"},
    };
    for (const cell_case &c : cases) {
        reader rd;
        ctr_pin_text(rd.r, QString::fromUtf8(c.text));
        ctr_set_delimiter(rd.r, c.delimiter);
        ctr_set_quote_handling(rd.r, c.quotes);
        QCOMPARE(ctr_set_use_names(rd.r, c.names), (int)CTR_OK);
        if (c.names) rd.r->names_detected = 1;
        QCOMPARE(ctr_data_rows(rd.r), c.rows);
        QStringList w, t;
        for (int64_t k = 0; k < ctr_columns(rd.r); ++k) {
            w << QString::number(ctr_column_width(rd.r, k));
            t << QString::number(ctr_column_is_text(rd.r, k));
        }
        QCOMPARE(w.join(' '), QString(c.widths));
        QCOMPARE(t.join(' '), QString(c.is_text));
        QCOMPARE(cells(rd.r, c.rows), QString::fromUtf8(c.want));
        // Rewinding starts at the first line, names included.
        ctr_rewind(rd.r);
        std::string first;
        ctr_next_cell(rd.r, &first);
        QCOMPARE(QString::fromStdString(first), QString::fromUtf8(c.first));
    }
}

// A line longer than the columns measured (the scan stopped before it)
// is cut at the columns and does not shift the rows after it.
void ClipFormsTest::readerLongLine()
{
    reader rd;
    ctr_pin_text(rd.r, "a\tb\n1\t2\n3\t4\t\"x\"\t9\r\n5\t6\n");
    ctr_set_max_lines(rd.r, 2);
    QCOMPARE(ctr_detect(rd.r), (int)CTR_OK);
    QCOMPARE(ctr_scan(rd.r), (int)CTR_OK);
    QCOMPARE(ctr_columns(rd.r), (int64_t)2);
    QCOMPARE(ctr_peek_cell_length(rd.r), (int64_t)1);
    QCOMPARE(cells(rd.r, 3), QString("1|2/3|4/5|6/"));
}

void ClipFormsTest::readerValues()
{
    reader rd;
    struct value_case {
        const char *text;
        int kind;   // 0 number, 1 string
        double value;
        const char *after;
    };
    const double dot = 0x1p1023;
    const value_case cases[] = {
        {"007", 1, dot, "007"},
        {"0123", 1, dot, "0123"},
        {"0", 0, 0, "0"},
        {"7", 0, 7, "7"},
        {" 7.5 ", 0, 7.5, " 7.5 "},
        {".", 0, dot, "."},
        {"", 0, dot, ""},
        {".b", 0, dsa_missing_k(2), ".b"},
        {"1,234", 0, 1234, "1,234"},
        {"1,234,567", 0, 1234567, "1,234,567"},
        {"-1,234.5", 0, -1234.5, "-1,234.5"},
        {"12,34", 1, dot, "12,34"},
        {"1234,", 1, dot, "1234,"},
        {"1,2345", 1, dot, "1,2345"},
        {",123", 1, dot, ",123"},
        {"1e3", 0, 1000, "1e3"},
        {"\"ab\"", 1, dot, "ab"},   // quotes stripped
        {"abc", 1, dot, "abc"},
    };
    ctr_set_strip_quotes(rd.r, true);
    for (const value_case &c : cases) {
        std::string t = c.text;
        double x = -1;
        int64_t len = -1;
        QCOMPARE(ctr_parse_value(rd.r, &t, &x, &len), c.kind);
        QCOMPARE(x, c.value);
        QCOMPARE(t, std::string(c.after));
        QCOMPARE(len, (int64_t)t.size());
    }
    // The name rule the names row is held to.
    for (const char *ok : {"a", "_x", "firstname", "abcdefghijklmnopqrstuvwxyzabcdef"})
        QCOMPARE(host_name_rule_var(ok), HOST_NAME_OK);
    for (const char *bad : {"", "1a", "a b", "a.b", "a@b", "in", "abcdefghijklmnopqrstuvwxyzabcdefg"})
        QVERIFY2(host_name_rule_var(bad) != HOST_NAME_OK, bad);
}

void ClipFormsTest::pasteNames()
{
    // age, age_01 and age_02 exist: the next free name is age_03.
    QVERIFY(make_dataset({{"age", ST_BYTE, "%8.0g"}, {"age_01", ST_BYTE, "%8.0g"}, {"age_02", ST_BYTE, "%8.0g"},
                          {"x_99", ST_BYTE, "%8.0g"}},
                         1));
    std::string n = "age";
    QVERIFY(!dataed_next_name(&n));
    QCOMPARE(n, std::string("age_01"));
    QVERIFY(!dataed_next_name(&n));
    QCOMPARE(n, std::string("age_02"));
    QVERIFY(dataed_next_name(&n));
    QCOMPARE(n, std::string("age_03"));
    // Above 99 the step is done with the name unchanged.
    n = "x_99";
    QVERIFY(dataed_next_name(&n));
    QCOMPARE(n, std::string("x_99"));
    // A free name with "_01" appended is done at once.
    n = "zz";
    QVERIFY(dataed_next_name(&n));
    QCOMPARE(n, std::string("zz_01"));
    // Beyond 32 characters the result is no name: done, for the rename to refuse.
    n = std::string(31, 'a');
    QVERIFY(dataed_next_name(&n));
    QCOMPARE(n.size(), (size_t)34);
    // A name over 126 bytes loses its last 3 first.
    n = std::string(130, 'b');
    QVERIFY(dataed_next_name(&n));
    QCOMPARE(n, std::string(127, 'b') + "_01");
}

void ClipFormsTest::pasteLogAndSingleCell()
{
    QCOMPARE(dataed_paste_log_text(3, 2), std::string("*(2 variables, 3 observations pasted into data editor)\n"));
    QCOMPARE(dataed_paste_log_text(1, 1), std::string("*(1 variable, 1 observation pasted into data editor)\n"));
    struct single_case {
        int64_t columns, rows;
        bool names;
        std::string cell;
        bool want;
    };
    const single_case cases[] = {
        {1, 1, false, "abc", true},
        {1, 1, false, std::string(2045, 'x'), true},
        {1, 1, false, std::string(2046, 'x'), false},
        {1, 1, false, "\"a\nb\"", false},   // a quoted line end takes the direct paste
        {1, 1, false, "a\rb", false},
        {1, 1, true, "abc", false},
        {2, 1, false, "abc", false},
        {1, 2, false, "abc", false},
    };
    for (const single_case &c : cases) QCOMPARE(dataed_paste_single_cell(c.columns, c.rows, c.names, c.cell), c.want);
}

QTEST_MAIN(ClipFormsTest)
#include "clip_forms_test.moc"
