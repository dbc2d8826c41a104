// The grid's paste on a test clipboard: refusals (selections, browse mode,
// the variable limit), filler variables, new variables with the block's
// names, labels, formats and value-label names, free names, type promotion
// and recasting, values that are not numbers, names and labels from the
// first row, the single-cell edit, the Results lines and the change
// counters; the pasted values are checked against the copied ones.

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/unit/interp/err_capture.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/clip_paste.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/user_input.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QtTest>

using namespace grid_fixture;

namespace {

// Every box shown: its main text; the button pressed is `press` (by
// label order), or none.
std::vector<std::string> boxes;
int press = -1;

void answer_box(QMessageBox *b)
{
    boxes.push_back(b->text().toStdString());
    const QList<QAbstractButton *> bs = b->buttons();
    // The box lists its buttons in label order.
    // The box shows and the button is clicked, as a user answers.
    if (press >= 0 && press < bs.size() && ui_show(b))
        ui_click_button(bs[press]);
    if (b->isVisible())
        b->reject();
}

std::string ui(const char *key)
{
    char buf[2048];
    return l10n_text("ui_ex", key, buf, sizeof buf);
}

void clip_text(const QString &t)
{
    auto *md = new QMimeData;
    md->setText(t);
    QGuiApplication::clipboard()->setMimeData(md);
}

void clip_block(const std::vector<char> &b)
{
    auto *md = new QMimeData;
    md->setText("ignored");
    md->setData(QString::fromLatin1(DATACLIP_MIME), QByteArray(b.data(), (qsizetype)b.size()));
    QGuiApplication::clipboard()->setMimeData(md);
}

std::vector<std::string> ring_lines()
{
    std::vector<std::string> out;
    std::string cur;
    while (kbd_ring_count() > 0) {
        const int c = kbd_read_char();
        if (c == '\r') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += (char)c;
        }
    }
    if (!cur.empty()) out.push_back(cur + "<no CR>");
    return out;
}

int32_t K() { return (int32_t)dsa_sys.mirror.K; }
int64_t N() { return (int64_t)dsa_sys.mirror.N; }
std::string name(int v) { return dsa_sys.mirror.nam + (size_t)(v - 1) * DSA_NAME_SLOT; }
std::string fmt(int v) { return dsa_sys.mirror.fmt + (size_t)(v - 1) * DSA_FMT_SLOT; }
std::string vlname(int v) { return dsa_sys.mirror.lbl + (size_t)(v - 1) * DSA_LBL_SLOT; }
storage_type type(int v) { return dsa_sys.mirror.typ[v - 1]; }
std::string label(int v)
{
    char buf[VARLAB_BUF_SIZE];
    return var_label_get(v, buf);
}
double num(int v, int64_t o) { return dsa_cell_number(type(v), dsa_cell(v, (uint64_t)o)); }
std::string str(int v, int64_t o)
{
    int64_t n = 0;
    bool bin = false;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, v, (uint64_t)o, &n, &bin);
    return std::string(p, (size_t)n);
}

// The grid brought up to the dataset (as the refresh after a paste does
// in the program), then the cursor and a one-cell selection at the cell.
void place(DataGrid *g, int32_t col, int64_t row)
{
    gcm_refresh(g->colmap);
    g->ep.refresh(g, 15, nullptr, 0);
    g->cur_col = col;
    g->cur_row = row;
    g->sel->cb.set_cell(g->sel, row, col);
}

// A private block of one column of doubles named `nm`, written by `pid`.
std::vector<char> double_block(int32_t pid, const std::string &nm, const std::vector<double> &x,
                               const std::string &format = "%9.2f", const std::string &vl = "",
                               uint16_t code = ST_DOUBLE)
{
    const int rows = (int)x.size();
    std::vector<char> b((size_t)(DATACLIP_HEADER + DATACLIP_DESC + rows * 8), '\0');
    std::memcpy(b.data(), &pid, 4);
    const int32_t one = 1;
    std::memcpy(b.data() + 12, &one, 4);
    std::memcpy(b.data() + 16, &rows, 4);
    char *d = b.data() + DATACLIP_HEADER;
    std::memcpy(d, &code, 2);
    std::memcpy(d + 2, nm.data(), nm.size());
    std::memcpy(d + 452, format.data(), format.size());
    std::memcpy(d + 509, vl.data(), vl.size());
    std::memcpy(b.data() + DATACLIP_HEADER + DATACLIP_DESC, x.data(), x.size() * 8);
    const double s = (double)b.size();
    std::memcpy(b.data() + 4, &s, 8);
    return b;
}

void set_total(std::vector<char> &b)
{
    const double s = (double)b.size();
    std::memcpy(b.data() + 4, &s, 8);
}

// A private block of one strL column holding the texts; reference `bad`
// (from 0) gets `shift` added to its length, and `kind` for its kind when
// that is not 0.
std::vector<char> strl_block(const std::vector<std::string> &texts, size_t bad, int32_t shift, uint8_t kind = 0)
{
    const int32_t rows = (int32_t)texts.size(), one = 1, pid = (int32_t)getpid();
    std::vector<char> b((size_t)(DATACLIP_HEADER + DATACLIP_DESC + rows * DATACLIP_STRL_REF), '\0');
    std::memcpy(b.data(), &pid, 4);
    std::memcpy(b.data() + 12, &one, 4);
    std::memcpy(b.data() + 16, &rows, 4);
    const uint16_t t = ST_STRL;
    std::memcpy(b.data() + DATACLIP_HEADER, &t, 2);
    std::memcpy(b.data() + DATACLIP_HEADER + 2, "sl", 2);
    for (size_t j = 0; j < texts.size(); ++j) {
        char *cell = b.data() + DATACLIP_HEADER + DATACLIP_DESC + j * DATACLIP_STRL_REF;
        const int32_t off = (int32_t)b.size();
        const int32_t len = (int32_t)texts[j].size() + (j == bad ? shift : 0);
        cell[0] = (char)(j == bad && kind ? kind : DATACLIP_STRL_TEXT);
        std::memcpy(cell + 1, &len, 4);
        std::memcpy(cell + 5, &off, 4);
        b.insert(b.end(), texts[j].begin(), texts[j].end());
    }
    set_total(b);
    return b;
}

}  // namespace

class ClipPasteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        areas_register();
        strval_pools_start(1);
        par.processors = 1;
        par_set_processors(1);
        gui_msgbox_hooks.run = answer_box;
    }
    void init()
    {
        QVERIFY(kbd_ring_setup(1 << 16) == 0);
        boxes.clear();
        press = -1;
        perm_settings.type = (int16_t)ST_FLOAT;
    }
    void cleanup() { kbd_ring_release(); }
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void refusals();
    void copyPasteRoundTrip();
    void changeCounter();
    void fillersAndNewColumns();
    void blockNames();
    void blockFromAnotherProcess();
    void textValues();
    void promotion();
    void numberIntoString();
    void firstRowNames();
    void singleCell();
    void mismatchQuestion();
};

void ClipPasteTest::refusals()
{
    QVERIFY(make_dataset({{"a", ST_BYTE, "%8.0g"}, {"b", ST_BYTE, "%8.0g"}}, 2));
    editor e;
    QVERIFY(e.open());
    clip_text("7\t8\r\n9\t10\r\n");
    // A block, whole rows, whole columns: refused, the data unchanged.
    GridSelection *s = e.g->sel;
    const int32_t kinds[][4] = {{GSEL_BLOCK, 1, 1, 2}, {GSEL_ROWS, 1, 1, 2}, {GSEL_COLUMNS, 1, 1, 2}};
    for (const auto &k : kinds) {
        boxes.clear();
        s->cb.set(s, k[0], k[1], k[2], k[3], 2);
        dataed_paste_command(e.g);
        QCOMPARE(boxes.size(), (size_t)1);
        QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_CANNOT_PASTE_INTO_SELECTION_1"));
        QCOMPARE(num(1, 1), dsa_missing_k(0));
        QCOMPARE(N(), (int64_t)2);
    }
    // Browse mode: nothing happens.
    boxes.clear();
    e.g->edit_mode = 0;
    place(e.g, 1, 1);
    dataed_paste_command(e.g);
    QVERIFY(boxes.empty());
    QCOMPARE(num(1, 1), dsa_missing_k(0));
    e.g->edit_mode = 1;
    // The variable limit is checked before anything changes: column 3 is
    // variable 3 and 2 more columns reach 5 > a limit of 4.
    const int32_t old = ksettings.maxvar;
    ksettings.maxvar = 4;
    place(e.g, 3, 1);
    dataed_paste_command(e.g);
    ksettings.maxvar = old;
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_PASTE_TOO_MANY_VARS_1"));
    QCOMPARE(K(), 2);
    QCOMPARE(N(), (int64_t)2);
    // Corrupt private blocks are read and checked whole before anything
    // changes: refused with one box, the dataset, its change counters and
    // the keyboard ring as they were (no end of a paste, no wake-up line).
    struct corrupt_case {
        const char *what;
        std::vector<char> block;
    };
    std::vector<corrupt_case> corrupt;
    {
        std::vector<char> b = double_block((int32_t)getpid(), "z", {5, 6});
        const double off = (double)b.size() + 1;
        std::memcpy(b.data() + 4, &off, 8);
        corrupt.push_back({"header size one off", b});
    }
    {
        std::vector<char> b = double_block((int32_t)getpid(), "z", {5, 6, 7});
        b.resize(b.size() - 8);
        set_total(b);
        corrupt.push_back({"rows past its end", b});
    }
    {
        // 666 bytes: one double, and a header that claims 10^8 rows.
        std::vector<char> b = double_block((int32_t)getpid(), "z", {5});
        const int32_t rows = 100000000;
        std::memcpy(b.data() + 16, &rows, 4);
        QCOMPARE(b.size(), (size_t)666);
        corrupt.push_back({"10^8 rows in 666 bytes", b});
    }
    {
        // Two columns of two rows; the second column's last cell is cut.
        std::vector<char> b = double_block((int32_t)getpid(), "z", {5, 6});
        const int32_t two = 2;
        std::memcpy(b.data() + 12, &two, 4);
        std::vector<char> d(DATACLIP_DESC, '\0');
        const uint16_t t = ST_DOUBLE;
        std::memcpy(d.data(), &t, 2);
        b.insert(b.begin() + DATACLIP_HEADER + DATACLIP_DESC, d.begin(), d.end());
        b.resize(b.size() + 8);
        set_total(b);
        corrupt.push_back({"second column cut", b});
    }
    corrupt.push_back({"strL bytes past its end", strl_block({"abc", "de"}, 1, 1)});
    corrupt.push_back({"strL reference of no kind", strl_block({"abc", "de"}, 1, 0, 7)});
    corrupt.push_back({"strL length negative", strl_block({"abc", "de"}, 1, -9)});
    place(e.g, 1, 1);
    ring_lines();
    for (const corrupt_case &c : corrupt) {
        boxes.clear();
        clip_block(c.block);
        place(e.g, 1, 1);
        const data_change_counters_t placed = data_change_counters;
        dataed_paste_command(e.g);
        QVERIFY2(boxes.size() == 1 && boxes[0] == ui("DATA_EDITOR_MSGBOX_PASTE_CORRUPT"), c.what);
        QVERIFY2(N() == 2 && K() == 2, c.what);
        QVERIFY2(num(1, 1) == dsa_missing_k(0) && num(1, 2) == dsa_missing_k(0), c.what);
        QVERIFY2(std::memcmp(&placed.counter, &data_change_counters.counter, sizeof placed.counter) == 0, c.what);
        QVERIFY2(ring_lines().empty(), c.what);
    }
    // An empty text: nothing asked, nothing pasted.
    boxes.clear();
    clip_text("");
    place(e.g, 1, 1);
    QCOMPARE(dataed_paste(e.g, nullptr), (int)DATAED_PASTE_DONE);
    QVERIFY(boxes.empty());
    QCOMPARE(K(), 2);
    QCOMPARE(N(), (int64_t)2);
    // A copy right of the last variable (the bare header): nothing pasted, no box.
    boxes.clear();
    std::vector<char> bare(DATACLIP_HEADER, '\0');
    const double bs = DATACLIP_HEADER;
    std::memcpy(bare.data() + 4, &bs, 8);
    clip_block(bare);
    dataed_paste_command(e.g);
    QVERIFY(boxes.empty());
    QCOMPARE(K(), 2);
}

void ClipPasteTest::copyPasteRoundTrip()
{
    // n (double, labelled, formatted), s (str8), l (strL) over 3 observations.
    QVERIFY(make_dataset({{"n", ST_DOUBLE, "%9.2f"}, {"s", 8, "%9s"}, {"l", ST_STRL, "%9s"}}, 3));
    put_num(1, 1, 1.5);
    put_num(1, 2, dsa_missing_k(2));
    put_num(1, 3, -4);
    put_str(2, 1, "ab");
    put_str(2, 2, "");
    put_str(2, 3, "xyz");
    const std::string t = std::string("  ab  ") + '\0';
    dsa_put_strl_bytes(dsa_sys.cur, 3, 1, STRVAL_TEXT, (int64_t)t.size(), t.data());
    dsa_put_strl_bytes(dsa_sys.cur, 3, 2, STRVAL_BINARY, 3, "a\0b");
    bool cut = false;
    var_label_set(1, "the number", &cut);
    QVERIFY(label_yn(1));
    editor e;
    QVERIFY(e.open());
    GridSelection *s = e.g->sel;
    s->cb.set(s, GSEL_BLOCK, 1, 1, 3, 3);
    dataed_copy(e.g);
    const int32_t changed = data_changed_count();
    const int32_t vars_before = data_change_counters.counter[VARS_CHANGE_COUNTER];
    // Pasted into column 4 and below: three new variables with the names
    // taken ("_01"), the types, labels, formats and value-label name kept.
    place(e.g, 4, 1);
    err_capture cap;
    dataed_paste_command(e.g);
    QVERIFY(boxes.empty());
    QCOMPARE(K(), 6);
    QCOMPARE(N(), (int64_t)3);
    QCOMPARE(name(4), std::string("n_01"));
    QCOMPARE(name(5), std::string("s_01"));
    QCOMPARE(name(6), std::string("l_01"));
    QCOMPARE(type(4), (storage_type)ST_DOUBLE);
    QCOMPARE(type(5), (storage_type)8);
    QCOMPARE(type(6), (storage_type)ST_STRL);
    QCOMPARE(label(4), std::string("the number"));
    QCOMPARE(fmt(4), std::string("%9.2f"));
    QCOMPARE(vlname(4), std::string("yn"));
    for (int64_t o = 1; o <= 3; ++o) {
        QCOMPARE(num(4, o), num(1, o));
        QCOMPARE(str(5, o), str(2, o));
        QCOMPARE(str(6, o), str(3, o));
    }
    QCOMPARE(cap.text(), std::string("*(3 variables, 3 observations pasted into data editor)\n"));
    // The changes are counted and the kernel is woken by one empty line.
    QVERIFY(data_changed_count() != changed);
    QVERIFY(data_change_counters.counter[VARS_CHANGE_COUNTER] != vars_before);
    QCOMPARE(ring_lines(), std::vector<std::string>{""});
}

void ClipPasteTest::changeCounter()
{
    // Every stored cell and the end of the paste count one change each,
    // wrapping from 32,766 to 1: 3 cells and the end from 32,765 give 3.
    QVERIFY(make_dataset({{"d", ST_DOUBLE, "%9.0g"}}, 3));
    editor e;
    QVERIFY(e.open());
    const struct {
        bool block;
    } forms[] = {{true}, {false}};
    for (const auto &f : forms) {
        if (f.block) clip_block(double_block((int32_t)getpid(), "d", {1, 2, 3}));
        else clip_text("1\r\n2\r\n3\r\n");
        place(e.g, 1, 1);
        data_changed_count() = 32765;
        dataed_paste_command(e.g);
        QCOMPARE(data_changed_count(), 3);
        QCOMPARE(num(1, 3), 3.0);
    }
}

void ClipPasteTest::fillersAndNewColumns()
{
    // Cursor in column 8 with 5 variables, 2 columns by 3 rows pasted:
    // byte fillers 6 and 7, the pasted columns variables 8 and 9, and a
    // new observation 4.
    QVERIFY(make_dataset({{"a", ST_BYTE, "%8.0g"}, {"b", ST_BYTE, "%8.0g"}, {"c", ST_BYTE, "%8.0g"},
                          {"d", ST_BYTE, "%8.0g"}, {"e", ST_BYTE, "%8.0g"}},
                         2));
    editor e;
    QVERIFY(e.open());
    clip_text("1\tx\r\n2\ty\r\n3\tz\r\n");
    place(e.g, 8, 2);
    err_capture cap;
    dataed_paste_command(e.g);
    QVERIFY(boxes.empty());
    QCOMPARE(K(), 9);
    QCOMPARE(N(), (int64_t)4);
    QCOMPARE(type(6), (storage_type)ST_BYTE);
    QCOMPARE(type(7), (storage_type)ST_BYTE);
    QCOMPARE(num(6, 1), dsa_missing_k(0));
    QCOMPARE(type(8), (storage_type)ST_BYTE);
    QVERIFY(storage_type_is_str(type(9)));
    QCOMPARE(num(8, 1), dsa_missing_k(0));
    QCOMPARE(num(8, 2), 1.0);
    QCOMPARE(num(8, 4), 3.0);
    QCOMPARE(str(9, 3), std::string("y"));
    QCOMPARE(str(9, 4), std::string("z"));
    QCOMPARE(num(1, 4), dsa_missing_k(0));
    QCOMPARE(cap.text(), std::string("*(2 variables, 3 observations pasted into data editor)\n"));
}

void ClipPasteTest::blockNames()
{
    // "age" is taken: the new variable is age_01; with age_01 taken too,
    // age_02; with every one of _01 to _99 taken it keeps its default
    // name and the Results say so.
    std::vector<var_spec> vars = {{"age", ST_BYTE, "%8.0g"}};
    QVERIFY(make_dataset(vars, 1));
    {
        editor e;
        QVERIFY(e.open());
        clip_block(double_block((int32_t)getpid(), "age", {1}));
        place(e.g, 2, 1);
        dataed_paste_command(e.g);
        QCOMPARE(name(2), std::string("age_01"));
        place(e.g, 3, 1);
        dataed_paste_command(e.g);
        QCOMPARE(name(3), std::string("age_02"));
        QVERIFY(boxes.empty());
    }
    std::vector<std::string> taken;
    for (int k = 1; k <= 99; ++k) {
        char nm[16];
        std::snprintf(nm, sizeof nm, "age_%02d", k);
        taken.emplace_back(nm);
    }
    for (const std::string &t : taken) vars.push_back({t.c_str(), ST_BYTE, "%8.0g"});
    QVERIFY(make_dataset(vars, 1));
    editor e;
    QVERIFY(e.open());
    clip_block(double_block((int32_t)getpid(), "age", {1}));
    place(e.g, 101, 1);
    err_capture cap;
    dataed_paste_command(e.g);
    QCOMPARE(K(), 101);
    const std::string kept = name(101);
    QVERIFY(kept.rfind("age", 0) != 0);
    QVERIFY(cap.text().find("(variable named \"age\" already exists; using name \"" + kept + "\")\n") !=
            std::string::npos);
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_PASTE_PROBLEM_RENAMING_VARS"));
    // A name the rules refuse (a blank in it) keeps the default name too.
    boxes.clear();
    clip_block(double_block((int32_t)getpid(), "a b", {1}));
    place(e.g, 102, 1);
    dataed_paste_command(e.g);
    QCOMPARE(K(), 102);
    QCOMPARE(boxes.size(), (size_t)1);
    QVERIFY(name(102) != "a b");
}

void ClipPasteTest::blockFromAnotherProcess()
{
    QVERIFY(make_dataset({{"a", ST_BYTE, "%8.0g"}}, 1));
    QVERIFY(label_yn(1));
    editor e;
    QVERIFY(e.open());
    // Another process: format kept, value-label name not.
    clip_block(double_block((int32_t)getpid() + 1, "x", {2.5}, "%6.3f", "yn"));
    place(e.g, 2, 1);
    dataed_paste_command(e.g);
    QCOMPARE(name(2), std::string("x"));
    QCOMPARE(fmt(2), std::string("%6.3f"));
    QCOMPARE(vlname(2), std::string());
    QCOMPARE(num(2, 1), 2.5);
    // A format the parser refuses is not taken: the type's default stays.
    clip_block(double_block((int32_t)getpid(), "y", {1}, "%q", "yn"));
    place(e.g, 3, 1);
    dataed_paste_command(e.g);
    QCOMPARE(name(3), std::string("y"));
    QVERIFY(fmt(3) != "%q");
    QCOMPARE(vlname(3), std::string("yn"));
    // An older double code makes a variable of today's double type.
    clip_block(double_block((int32_t)getpid(), "w", {3}, "%9.0g", "", 0xFFFB));
    place(e.g, 4, 1);
    dataed_paste_command(e.g);
    QCOMPARE(type(4), (storage_type)ST_DOUBLE);
    QCOMPARE(num(4, 1), 3.0);
}

void ClipPasteTest::textValues()
{
    // 0123 into a numeric variable is not a number: unchanged and
    // reported; an empty cell stores "."; 1,234 is a number.
    QVERIFY(make_dataset({{"x", ST_LONG, "%12.0g"}}, 3));
    dsa_put_long(dsa_sys.cur, 1, 1, 5);
    dsa_put_long(dsa_sys.cur, 1, 2, 6);
    dsa_put_long(dsa_sys.cur, 1, 3, 7);
    editor e;
    QVERIFY(e.open());
    clip_text("0123\r\n\r\n1,234\r\n");
    place(e.g, 1, 1);
    press = 0;   // Yes to the mismatch question
    err_capture cap;
    dataed_paste_command(e.g);
    QCOMPARE(num(1, 1), 5.0);
    QCOMPARE(num(1, 2), dsa_missing_k(0));
    QCOMPARE(num(1, 3), 1234.0);
    const std::string out = cap.text();
    QVERIFY(out.find("(data not changed due to type mismatch; variable: x, obs: 1)\n") != std::string::npos);
    QCOMPARE(boxes.size(), (size_t)2);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_PASTE_MISMATCH_WARNING_1"));
    QCOMPARE(boxes[1], ui("DATA_EDITOR_MSGBOX_PASTING_STRING_INTO_NUMERIC_VARS"));
}

void ClipPasteTest::promotion()
{
    // 3.7 into a byte variable promotes it to float, or to double under
    // the default numeric type double.
    const struct {
        storage_type setting, want;
    } cases[] = {{ST_FLOAT, ST_FLOAT}, {ST_DOUBLE, ST_DOUBLE}};
    for (const auto &c : cases) {
        QVERIFY(make_dataset({{"b", ST_BYTE, "%8.0g"}}, 2));
        dsa_put_byte(dsa_sys.cur, 1, 2, 9);
        perm_settings.type = (int16_t)c.setting;
        editor e;
        QVERIFY(e.open());
        clip_text("3.7\r\n300\r\n");
        place(e.g, 1, 1);
        dataed_paste_command(e.g);
        QCOMPARE(type(1), c.want);
        QCOMPARE(num(1, 1), c.want == ST_FLOAT ? (double)3.7f : 3.7);
        QCOMPARE(num(1, 2), 300.0);
    }
    // A large integer into a byte variable makes it long, a missing value
    // keeps its letter.
    perm_settings.type = (int16_t)ST_FLOAT;
    QVERIFY(make_dataset({{"b", ST_BYTE, "%8.0g"}}, 2));
    editor e;
    QVERIFY(e.open());
    clip_text("100000\r\n.c\r\n");
    place(e.g, 1, 1);
    dataed_paste_command(e.g);
    QCOMPARE(type(1), (storage_type)ST_LONG);
    QCOMPARE(num(1, 1), 100000.0);
    QCOMPARE(num(1, 2), dsa_missing_k(3));
}

void ClipPasteTest::numberIntoString()
{
    // A private numeric cell with format %9.0g into a str1 variable: the
    // variable becomes str9 and holds the trimmed text; a longer text cell
    // widens a str# to its length.
    QVERIFY(make_dataset({{"s", 1, "%9s"}, {"t", 2, "%9s"}}, 2));
    editor e;
    QVERIFY(e.open());
    clip_block(double_block((int32_t)getpid(), "n", {12.5, 3}, "%9.0g"));
    place(e.g, 1, 1);
    press = 0;
    dataed_paste_command(e.g);
    QCOMPARE(type(1), (storage_type)9);
    QCOMPARE(str(1, 1), std::string("12.5"));
    QCOMPARE(str(1, 2), std::string("3"));
    clip_text("abcdef\r\nq\r\n");
    place(e.g, 2, 1);
    boxes.clear();
    press = 1;   // the first row looks like names: Data
    dataed_paste_command(e.g);
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_CONFIRM_TREAT_FIRST_ROW_AS_VARNAMES_OR_DATA_1"));
    QCOMPARE(type(2), (storage_type)6);
    QCOMPARE(str(2, 1), std::string("abcdef"));
    QCOMPARE(str(2, 2), std::string("q"));
    // Beyond 2045 bytes the variable becomes a strL.
    const std::string big(3000, 'k');
    clip_text(QString::fromStdString(big + "\r\nz\r\n"));
    dataed_paste_command(e.g);
    QCOMPARE(type(2), (storage_type)ST_STRL);
    QCOMPARE(str(2, 1), big);
}

void ClipPasteTest::firstRowNames()
{
    // A names row "First Name", "age": asked, answered Variable names; the
    // variables are firstname (labelled "First Name") and age (no label).
    QVERIFY(make_dataset({{"id", ST_BYTE, "%8.0g"}}, 1));
    editor e;
    QVERIFY(e.open());
    clip_text("First Name\tage\r\nAnn\t31\r\nBo\t42\r\n");
    place(e.g, 2, 1);
    press = 0;
    err_capture cap;
    dataed_paste_command(e.g);
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_CONFIRM_TREAT_FIRST_ROW_AS_VARNAMES_OR_DATA_1"));
    QCOMPARE(K(), 3);
    QCOMPARE(N(), (int64_t)2);
    QCOMPARE(name(2), std::string("firstname"));
    QCOMPARE(label(2), std::string("First Name"));
    QCOMPARE(name(3), std::string("age"));
    QCOMPARE(label(3), std::string());
    QCOMPARE(str(2, 2), std::string("Bo"));
    QCOMPARE(num(3, 1), 31.0);
    QCOMPARE(cap.text(), std::string("*(2 variables, 2 observations pasted into data editor)\n"));
    // A names row whose name is taken or refused: reported, flagged.
    boxes.clear();
    // Through the options record of Paste Special: no question.
    clip_text("id\tint\r\n5\t6\r\n7\t8\r\n");
    place(e.g, 4, 1);
    dataed_paste_options o;
    o.first_row_names = 1;
    o.delimiter = ctr_delimiter_code('\t', false, true, false);
    err_capture cap2;
    QCOMPARE(dataed_paste(e.g, &o), (int)DATAED_PASTE_DONE);
    QCOMPARE(K(), 5);
    QCOMPARE(num(4, 2), 7.0);
    const std::string out = cap2.text();
    QVERIFY(out.find("(variable named \"id\" already exists; using name \"" + name(4) + "\")\n") != std::string::npos);
    QVERIFY(out.find("(invalid name \"int\"; naming new variable \"" + name(5) + "\")\n") != std::string::npos);
    QCOMPARE(boxes.back(), ui("DATA_EDITOR_MSGBOX_PASTE_PROBLEM_RENAMING_VARS"));
    // Cancel stops with nothing changed; Data keeps the names row as data.
    boxes.clear();
    press = 2;
    clip_text("p\tq\r\n1\t2\r\n");
    place(e.g, 6, 1);
    dataed_paste_command(e.g);
    QCOMPARE(K(), 5);
    press = 1;
    dataed_paste_command(e.g);
    QCOMPARE(K(), 7);
    QCOMPARE(str(6, 1), std::string("p"));
}

void ClipPasteTest::singleCell()
{
    // One text cell, the first row data: one typed edit, no log line.
    QVERIFY(make_dataset({{"x", ST_BYTE, "%8.0g"}}, 2));
    editor e;
    QVERIFY(e.open());
    clip_text("5");
    place(e.g, 1, 2);
    err_capture cap;
    dataed_paste_command(e.g);
    const std::vector<std::string> lines = ring_lines();
    QCOMPARE(lines.size(), (size_t)1);
    QVERIFY(lines[0].find("replace x = 5") != std::string::npos);
    QCOMPARE(cap.text(), std::string());
    QCOMPARE(num(1, 2), dsa_missing_k(0));
    // A cell holding a line end inside quotes goes straight into the data
    // (the ring gets only the wake-up line). The default reader keeps quotes
    // ordinary, so Paste Special's quote option is used here.
    QVERIFY(make_dataset({{"s", 8, "%9s"}}, 1));
    editor f;
    QVERIFY(f.open());
    clip_text("\"a\nb\"");
    place(f.g, 1, 1);
    dataed_paste_options o;
    o.quotes = 1;
    o.strip_quotes = 1;
    o.delimiter = ctr_delimiter_code('\t', false, true, false);
    QCOMPARE(dataed_paste(f.g, &o), (int)DATAED_PASTE_DONE);
    QCOMPARE(str(1, 1), std::string("a\nb"));
    QCOMPARE(ring_lines(), std::vector<std::string>{""});
}

void ClipPasteTest::mismatchQuestion()
{
    // Text into a numeric variable: asked; No stops with nothing changed.
    QVERIFY(make_dataset({{"x", ST_BYTE, "%8.0g"}, {"s", 4, "%9s"}}, 1));
    dsa_put_byte(dsa_sys.cur, 1, 1, 3);
    editor e;
    QVERIFY(e.open());
    clip_text("??\t!!\r\nc\td\r\n");   // not names
    place(e.g, 1, 1);
    press = 1;
    dataed_paste_command(e.g);
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(boxes[0], ui("DATA_EDITOR_MSGBOX_PASTE_MISMATCH_WARNING_1"));
    QCOMPARE(num(1, 1), 3.0);
    QCOMPARE(N(), (int64_t)1);
    // Numbers into a string variable under the same question, answered Yes:
    // stored as their text.
    boxes.clear();
    clip_text("12\r\n34\r\n");
    place(e.g, 2, 1);
    press = 0;
    dataed_paste_command(e.g);
    QCOMPARE(boxes.size(), (size_t)1);
    QCOMPARE(str(2, 1), std::string("12"));
    QCOMPARE(str(2, 2), std::string("34"));
}

QTEST_MAIN(ClipPasteTest)
#include "clip_paste_test.moc"
