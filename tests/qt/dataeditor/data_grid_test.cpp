// The Data Editor's grid without windows: cell texts by type, format and
// value label; edits turned into command lines in the keyboard ring;
// navigation, the status texts and column widths; the column map and the
// selection; the document's location box.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/panes/var_pane_model.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

using grid_fixture::make_dataset;
using grid_fixture::put_num;
using grid_fixture::put_str;
using grid_fixture::var_spec;

void put_strl(int v, int64_t o, int type, const std::string &bytes)
{
    // A text's stored length counts its terminating NUL.
    const std::string b = type == STRVAL_TEXT ? bytes + '\0' : bytes;
    dsa_put_strl_bytes(dsa_sys.cur, v, (uint64_t)o, type, (int64_t)b.size(), b.data());
}

using grid_fixture::grid_font;

// A document over the current dataset in edit mode, laid out in a window
// of w by h pixels.
struct editor {
    DataDocument doc;
    DataGrid *g = nullptr;
    QFont font = grid_font();
    bool open(int w = 1200, int h = 900, int mode = 1)
    {
        const dataed_frame_info frame{mode, 0, &font};
        if (dataed_doc_create_grid(&doc, &frame) != 0) return false;
        g = doc.grid;
        g->ep.resize(g, w, h);
        return true;
    }
    ~editor() { dataed_doc_close(&doc); }
};

// The lines waiting in the keyboard ring, each ended by its carriage
// return; the ring is emptied.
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

std::string join(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &x : v) s += x + "\n";
    return s;
}

const char *mask_dmy(DataGrid *) { return "DMY"; }

}  // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void init();
    void cleanup();
    void cellTexts();
    void cellTextColoursAndPaint();
    void editTexts();
    void commandTexts();
    void commandQuotingAndRing();
    void commandsRunByTheKernel();
    void pagePainted();
    void dateMaskCommands();
    void unchangedAndMismatch();
    void deferredMoves();
    void statusTexts();
    void columnWidths();
    void widthTableAtTheVariableLimit();
    void navigation();
    void navigationWithoutRows();
    void mapAndPane();
    void mapDropsUnknownNames();
    void selection();
    void locationBox();
    void formatClasses();
};

void DataGridTest::initTestCase()
{
    areas_register();
    strval_pools_start(1);
    par.processors = 1;
    par_set_processors(1);
}

void DataGridTest::init()
{
    QVERIFY(kbd_ring_setup(1 << 16) == 0);
    dataed_frame = dataed_frame_hooks{};
}

void DataGridTest::cleanup() { kbd_ring_release(); }

// Screen texts: fitting to the column, justification, missing values,
// labels, strL values and invalid UTF-8.
void DataGridTest::cellTexts()
{
    QVERIFY(make_dataset({{"s20", 20, "%20s"}, {"left", ST_DOUBLE, "%-9.0g"}, {"num", ST_DOUBLE, "%9.0g"},
                          {"lab", ST_DOUBLE, "%9.0g"}, {"sl", ST_STRL, "%20s"}, {"cjk", 30, "%9s"},
                          {"bad", 10, "%9s"}},
                         3));
    put_str(1, 1, "abcdefghijklmnopqrst");
    put_str(1, 2, "short");
    put_num(2, 1, 42);
    put_num(3, 1, dsa_missing_k(1));
    put_num(3, 2, 1234.5);
    vlab_set *yn = vlab_new_empty("yn");
    QVERIFY(yn);
    QVERIFY((yn = vlab_put(yn, 0, 1, "yes")) != nullptr);
    std::snprintf(dsa_slot(dsa_sys.cur->lbl, 3), DSA_LBL_SLOT, "yn");
    dsa_mirror_load(dsa_sys.cur);
    put_num(4, 1, 1);
    put_num(4, 2, 2);
    put_strl(5, 1, STRVAL_BINARY, std::string("ab\ncd\x0b" "ef\rg", 10));
    put_str(6, 1, "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97");
    put_str(7, 1, "a\xff" "b");
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    for (int c = 0; c < 7; ++c) g->col_width[c] = 10;
    g->col_width[4] = 40;
    struct row {
        int64_t col, row;
        const char *text;
        int role;
        bool left;
    } const cases[] = {
        {1, 1, "abcde...", GRID_TEXT_STRING, false},   // %20s in a column 10 wide: 8 columns
        {1, 2, "short", GRID_TEXT_STRING, false},
        {2, 1, "42       ", GRID_TEXT_NUMERIC, true},
        {3, 1, "       .a", GRID_TEXT_NUMERIC, false},
        {3, 2, "   1234.5", GRID_TEXT_NUMERIC, false},
        {4, 1, "     yes", GRID_TEXT_VLABEL, false},      // laid out in 8 (column 10 - 2)
        {4, 2, "       2", GRID_TEXT_VLABEL, false},      // no label: the number, same layout
        {5, 1, "ab cd ef g", GRID_TEXT_STRING, false},    // binary: line breaks as blanks
        {6, 1, "\xe6\xbc\xa2\xe5\xad\x97...", GRID_TEXT_STRING, false},   // two columns each
        {7, 1, "a\xef\xbf\xbd" "b", GRID_TEXT_STRING, false},
    };
    for (const row &r : cases) {
        grid_cell_look look;
        QVERIFY2(dataed_screen_text(g, r.col, r.row, &look), r.text);
        QCOMPARE(QString::fromStdString(look.text), QString::fromUtf8(r.text));
        QCOMPARE(look.role, r.role);
        QCOMPARE(look.left, r.left);
    }
    // Labels hidden: the plain number in its format.
    g->show_labels = 0;
    grid_cell_look look;
    QVERIFY(dataed_screen_text(g, 4, 1, &look));
    QCOMPARE(QString::fromStdString(look.text), QString("        1"));
    QCOMPARE(look.role, (int)GRID_TEXT_NUMERIC);
    // Beyond the data and beyond the variables nothing is drawn.
    QVERIFY(!dataed_screen_text(g, 1, 4, &look));
    QVERIFY(!dataed_screen_text(g, 8, 1, &look));
    QVERIFY(!dataed_screen_text(g, 1, 0, &look));
}

// A long strL is drawn in the long-text colour and is locked for in-place
// editing; painting draws that colour into the image.
void DataGridTest::cellTextColoursAndPaint()
{
    QVERIFY(make_dataset({{"sl", ST_STRL, "%9s"}, {"x", ST_DOUBLE, "%-9.0g"}}, 2));
    put_strl(1, 1, STRVAL_TEXT, std::string(3000, 'w'));
    put_strl(1, 2, STRVAL_TEXT, std::string(30, 'w'));
    put_num(2, 1, 7);
    editor e;
    QVERIFY(e.open(600, 300));
    DataGrid *g = e.g;
    grid_cell_look look;
    QVERIFY(dataed_screen_text(g, 1, 1, &look));
    QCOMPARE(look.role, (int)GRID_TEXT_LONG);
    QVERIFY(dataed_screen_text(g, 1, 2, &look));
    QCOMPARE(look.role, (int)GRID_TEXT_STRING);
    QVERIFY(g->ep.cur_locked(g));   // the current cell (1, 1): 3000 characters
    QCOMPARE((int)g->cur_is_strl, 1);
    QCOMPARE(g->cur_capacity, 3000);
    g->palette.long_text = qRgb(0, 200, 0);
    g->palette.cell_bg = qRgb(255, 255, 255);
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    g->hdc = &p;
    g->cur_col = 2;   // the cursor frame elsewhere
    dataed_paint_cell(g, 1, 1);
    p.end();
    g->hdc = nullptr;
    int green = 0;
    for (int y = g->row_pitch; y < 2 * g->row_pitch; ++y)
        for (int x = g->col_right[0]; x < g->col_right[1]; ++x) green += img.pixel(x, y) == qRgb(0, 200, 0);
    QVERIFY(green > 0);
    // The left-justified number starts one character in from the cell's edge.
    QVERIFY(dataed_screen_text(g, 2, 1, &look));
    QVERIFY(look.left);
}

// The edit text: %15.0g for doubles and longs, %10.0g for the smaller
// types, the base format of a date class, strings as stored.
void DataGridTest::editTexts()
{
    QVERIFY(make_dataset({{"d", ST_DOUBLE, "%9.2f"}, {"f", ST_FLOAT, "%9.0g"}, {"td", ST_DOUBLE, "%tdDD/NN/CCYY"},
                          {"tm", ST_DOUBLE, "%tm"}, {"s", 10, "%10s"}, {"i", ST_INT, "%8.0g"}},
                         2));
    put_num(1, 1, 123456789.25);
    dsa_put_float(dsa_sys.cur, 2, 1, 1234567.0f);
    put_num(3, 1, 21929);   // 15 January 2020
    put_num(4, 1, 720);     // 2020m1
    put_str(5, 1, "  pad");
    dsa_put_int(dsa_sys.cur, 6, 1, 12);
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int64_t col, row;
        const char *text;
    } const cases[] = {
        {1, 1, "123456789.25"}, {2, 1, "1234567"}, {3, 1, "15jan2020"}, {4, 1, "2020m1"},
        {5, 1, "  pad"},        {6, 1, "12"},      {1, 3, ""},          {7, 1, ""},
    };
    for (const row &r : cases) QCOMPARE(QString(dataed_edit_text(g, r.col, r.row)), QString(r.text));
    // The value box received the current cell's edit text at creation.
    QCOMPARE(QString(g->shown_text), QString("123456789.25"));
}

// The command lines of an edit, in order.
void DataGridTest::commandTexts()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"s", 10, "%10s"}, {"var5", ST_BYTE, "%8.0g"},
                          {"m", ST_DOUBLE, "%9.0g"}},
                         5));
    for (int o = 1; o <= 5; ++o) put_num(1, o, o);
    for (int o = 1; o <= 5; ++o) put_num(4, o, dsa_missing_k(0));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int32_t col;
        int64_t row;
        const char *typed;
        const char *commands;
    } const cases[] = {
        // Two rows below the data: the observations first.
        {1, 7, "5", "set obs 7\nreplace x = 5 in 7\n"},
        {1, 2, ".b", "replace x = .b in 2\n"},
        {1, 2, "", "replace x = . in 2\n"},
        // A word into a numeric variable without values: made a string first.
        {4, 3, "abc", "tostring m, replace\nreplace m = \"\" if m == \".\"\nreplace m = \"abc\" in 3\n"},
        {2, 1, "plain", "replace s = \"plain\" in 1\n"},
        {2, 6, "new", "set obs 6\nreplace s = \"new\" in 6\n"},
        // Three columns right of the last variable: var5 is taken.
        {7, 1, "7", "generate var6 = .\ngenerate var7 = .\ngenerate var8 = 7 in 1\n"},
        {5, 2, "a \"b\"", "generate str var6 = \"a b\" in 2\n"},
        {5, 8, "1", "set obs 8\ngenerate var6 = 1 in 8\n"},
    };
    for (const row &r : cases) {
        g->cur_col = r.col;
        g->cur_row = r.row;
        g->cmd_pending = 0;
        QVERIFY2(dataed_commit(g, r.typed), r.commands);
        QCOMPARE(QString::fromStdString(join(ring_lines())), QString(r.commands));
        QCOMPARE((int)g->cmd_pending, 1);
    }
    // Browse mode makes no commands.
    g->edit_mode = 0;
    g->cur_col = 1;
    g->cur_row = 1;
    QVERIFY(!dataed_commit(g, "9"));
    QVERIFY(ring_lines().empty());
}

// A text goes into the line as one string token whatever it holds: compound
// quotes around a double quote, a backslash before ` and $, blanks for line
// ends; and a line that does not fit the ring is not pushed at all.
void DataGridTest::commandQuotingAndRing()
{
    QVERIFY(make_dataset({{"s", 20, "%20s"}}, 2));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        const char *typed;
        const char *command;
    } const cases[] = {
        {"say \"hi\"", "replace s = `\"say \"hi\"\"' in 1"},
        {"a`b'c", "replace s = \"a\\`b'c\" in 1"},
        {"cost $x", "replace s = \"cost \\$x\" in 1"},
        {"one\r\ndrop _all", "replace s = \"one`=char(13)'`=char(10)'drop _all\" in 1"},
        {"c\\`=1'", "replace s = \"c`=char(92)'\\`=1'\" in 1"},
    };
    for (const row &r : cases) {
        QVERIFY(dataed_commit(g, r.typed));
        const std::vector<std::string> lines = ring_lines();
        QCOMPARE((int)lines.size(), 1);
        QCOMPARE(QString::fromStdString(lines[0]), QString(r.command));
    }
    // A full ring: nothing pushed, a beep, no pending command.
    QVERIFY(kbd_ring_setup(24) == 0);
    kbd_push_text("12345");
    const int beeps = kbd_ring.beeps;
    g->cmd_pending = 0;
    QVERIFY(!dataed_commit(g, "long enough text"));
    QCOMPARE(kbd_ring.beeps, beeps + 1);
    QCOMPARE((int)g->cmd_pending, 0);
    QCOMPARE(QString::fromStdString(join(ring_lines())), QString("12345<no CR>\n"));
    // Exactly the room for the line and its carriage return: it goes in.
    QVERIFY(kbd_ring_setup(24) == 0);
    QVERIFY(g->ep.submit(g, "0123456789abcdefghiju"));   // 21 bytes + CR = 22 of 23
    QCOMPARE(kbd_ring_free(), (int64_t)1);
    QVERIFY(!g->ep.submit(g, "x"));
    QCOMPARE(QString::fromStdString(join(ring_lines())), QString("0123456789abcdefghiju\n"));
}

// The lines run as typed ones: the values reach the dataset exactly as
// typed, backquotes, dollar signs and double quotes included, and the grid
// shows them after its refresh.
void DataGridTest::commandsRunByTheKernel()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"s", 20, "%20s"}}, 3));
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    auto run = [&](int32_t col, int64_t row, const char *typed) {
        g->cur_col = col;
        g->cur_row = row;
        if (!dataed_commit(g, typed)) return false;
        for (const std::string &l : ring_lines()) {
            // As a typed line: macro expansion first, then the command.
            std::vector<char> buf(mac_line_capacity(), '\0');
            std::memcpy(buf.data(), l.c_str(), l.size() + 1);
            if (mac_expand_buffer(buf.data()) != 0) return false;
            const int rc = cmd_exec_builtin_string(buf.data());
            if (rc != 0) {
                qWarning("%s: r(%d)", l.c_str(), rc);
                return false;
            }
        }
        g->ep.refresh(g, 3, nullptr, 0);
        return true;
    };
    QVERIFY(run(1, 5, "2.5"));
    QCOMPARE(dsa_sys.mirror.N, (uint64_t)5);
    QCOMPARE(dsa_get_double(dsa_sys.cur, 1, 5), 2.5);
    QVERIFY(double_is_missing(dsa_get_double(dsa_sys.cur, 1, 4)));
    QCOMPARE(g->n_rows, (int64_t)5);
    grid_cell_look look;
    QVERIFY(dataed_screen_text(g, 1, 5, &look));
    QCOMPARE(QString::fromStdString(look.text), QString("      2.5"));
    const char *const texts[] = {"a`b'c", "cost $x", "say \"hi\"", "`\"q\"'"};
    for (const char *t : texts) {
        QVERIFY2(run(2, 1, t), t);
        char buf[64];
        QCOMPARE(QString(dsa_get_str(dsa_sys.cur, 2, 1, buf)), QString(t));
        QCOMPARE(QString(dataed_edit_text(g, 2, 1)), QString(t));
    }
    // Two columns right of the last variable: the empty one and the new one,
    // which the refresh shows as columns.
    QVERIFY(run(4, 2, "7"));
    QCOMPARE(dsa_sys.mirror.K, (uint32_t)4);
    QCOMPARE(QString(dsa_sys.mirror.nam + 2 * DSA_NAME_SLOT), QString("var3"));
    QCOMPARE(QString(dsa_sys.mirror.nam + 3 * DSA_NAME_SLOT), QString("var4"));
    QCOMPARE(dsa_cell_number(dsa_sys.mirror.typ[3], dsa_cell(4, 2)), 7.0);
    dataed_doc_refresh_after_command(&e.doc, 1, 1);
    QCOMPARE(dataed_col_count(g), 4);
}

// One page painted into an image, kept for looking at.
void DataGridTest::pagePainted()
{
    QVERIFY(make_dataset({{"id", ST_LONG, "%8.0g"}, {"price", ST_DOUBLE, "%9.2f"}, {"make", 18, "%-18s"},
                          {"yn", ST_BYTE, "%8.0g"}},
                         30));
    vlab_set *yn = vlab_find("yn");
    if (!yn) yn = vlab_new_empty("yn");
    QVERIFY(yn);
    if (vlab_text(yn, 1, nullptr, 0, 0) < 0) QVERIFY((yn = vlab_put(yn, 0, 1, "yes")) != nullptr);
    std::snprintf(dsa_slot(dsa_sys.cur->lbl, 3), DSA_LBL_SLOT, "yn");
    dsa_mirror_load(dsa_sys.cur);
    for (int o = 1; o <= 30; ++o) {
        dsa_put_long(dsa_sys.cur, 1, (uint64_t)o, o);
        put_num(2, o, 1000.0 + 12.5 * o);
        put_str(3, o, o % 3 ? "Volvo 260" : "\xc3\x89lan \xe6\xbc\xa2");
        dsa_put_byte(dsa_sys.cur, 4, (uint64_t)o, (int8_t)(o % 2));
    }
    editor e;
    QVERIFY(e.open(640, 360));
    DataGrid *g = e.g;
    g->sel->cb.set(g->sel, GSEL_BLOCK, 2, 3, 3, 5);
    QImage img(g->client_width, g->client_height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    g->hdc = &p;
    dataed_paint_cells(g);
    p.end();
    g->hdc = nullptr;
    // A selected cell other than the current one has the selection's background.
    const int x = g->col_right[1] + 2, y = g->header_top + 3 * g->row_pitch + 1;
    QCOMPARE(img.pixel(x, y), g->palette.sel_bg);
    QCOMPARE(img.pixel(g->col_right[3] + 2, y), g->palette.cell_bg);
    const QByteArray dir = qgetenv("KORVA_QT_TEST_WORK");
    QVERIFY(img.save(QString::fromUtf8(dir.isEmpty() ? QByteArray("/tmp") : dir) + "/grid_page.png"));
    QDir().mkpath("/tmp/shots");
    img.save("/tmp/shots/grid_page.png");
}

// With a date mask the typed text and the mask become the arguments of the
// class's conversion function.
void DataGridTest::dateMaskCommands()
{
    QVERIFY(make_dataset({{"d", ST_DOUBLE, "%td"}, {"c", ST_DOUBLE, "%tc"}, {"b", ST_DOUBLE, "%tbmycal:%tdDD"},
                          {"q", ST_DOUBLE, "%-tq"}, {"x", ST_DOUBLE, "%9.0g"}},
                         1));
    dataed_frame.date_mask = mask_dmy;
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int32_t col;
        const char *command;
    } const cases[] = {
        {1, "replace d = date(\"15jan2020\",\"DMY\") in 1"},
        {2, "replace c = clock(\"15jan2020\",\"DMY\") in 1"},
        {3, "replace b =  bofd(\"mycal\",date(\"15jan2020\",\"DMY\")) in 1"},
        {4, "replace q = quarterly(\"15jan2020\",\"DMY\") in 1"},
    };
    for (const row &r : cases) {
        g->cur_col = r.col;
        QVERIFY(dataed_commit(g, "15jan2020"));
        const std::vector<std::string> lines = ring_lines();
        QCOMPARE((int)lines.size(), 1);
        QCOMPARE(QString::fromStdString(lines[0]), QString(r.command));
    }
    // Not a date format: the mask plays no part; a number is a number.
    g->cur_col = 5;
    QVERIFY(dataed_commit(g, "3"));
    QCOMPARE(QString::fromStdString(join(ring_lines())), QString("replace x = 3 in 1\n"));
}

// Entering the unchanged value submits nothing and moves at once; a word
// in a variable that holds numbers is refused.
void DataGridTest::unchangedAndMismatch()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 5));
    for (int o = 1; o <= 5; ++o) put_num(1, o, 10 * o);
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    g->ep.enter(g, "10");
    QVERIFY(ring_lines().empty());
    QCOMPARE(g->cur_row, (int64_t)2);
    QCOMPARE(g->pending_top, -1);
    QCOMPARE(QString(g->shown_text), QString("20"));
    bool mismatch = false, refused = false;
    QVERIFY(dataed_edit_commands(g, "word", &mismatch, &refused).empty());
    QVERIFY(mismatch);
    QVERIFY(!refused);
    QVERIFY(!dataed_commit(g, "word"));
    QVERIFY(ring_lines().empty());
    QCOMPARE((int)g->cmd_pending, 0);
}

// Moves after an edit wait for the refresh; the 21st is dropped.
void DataGridTest::deferredMoves()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 60));
    editor e;
    QVERIFY(e.open(800, 2000));
    DataGrid *g = e.g;
    for (int k = 0; k < 21; ++k) g->ep.enter(g, std::to_string(k + 1).c_str());
    QCOMPARE((int)ring_lines().size(), 21);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(g->pending_top, DATAED_MAX_PENDING - 1);
    g->ep.refresh(g, 3, nullptr, 0);
    QCOMPARE(g->cur_row, (int64_t)21);
    QCOMPARE(g->pending_top, -1);
    // Flags 0 do nothing beyond the filter step.
    g->cur_row = 5;
    g->ep.refresh(g, 0, nullptr, 0);
    QCOMPARE(g->cur_row, (int64_t)5);
}

void DataGridTest::statusTexts()
{
    QVERIFY(make_dataset({}, 0));
    {
        editor e;
        QVERIFY(e.open());
        e.g->ep.status_cell(e.g);
        QCOMPARE(QString(e.g->status_text), QString("var1[1]"));
        QCOMPARE(e.g->top_row, (int64_t)1);
    }
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"}}, 2000));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int32_t kind;
        int64_t c1, r1, c2, r2;
        const char *text;
    } const cases[] = {
        {GSEL_BLOCK, 1, 1, 3, 1250, "1,250R x 3C"},
        {GSEL_ROWS, 1, 5, 3, 6, "2R"},
        {GSEL_COLUMNS, 2, 1, 3, 2000, "2C"},
    };
    for (const row &r : cases) {
        g->sel->cb.set(g->sel, r.kind, r.c1, r.r1, r.c2, r.r2);
        dataed_status_size(g);
        QCOMPARE(QString(g->status_text), QString(r.text));
    }
    g->sel->cb.set_cell(g->sel, 1, 1);
    g->cur_col = 2;
    g->cur_row = 17;
    g->ep.status_cell(g);
    QCOMPARE(QString(g->status_text), QString("b[17]"));
    g->cur_col = 5;   // two beyond the last variable
    g->ep.status_cell(g);
    QCOMPARE(QString(g->status_text), QString("var5[17]"));
}

// Widths in characters: the format or the name up to 12 display columns,
// cut to the room a window leaves, at least 8, plus 2.
void DataGridTest::columnWidths()
{
    QVERIFY(make_dataset({{"abcdefghijklmnop", ST_DOUBLE, "%9.0g"}, {"wide", ST_DOUBLE, "%60.0g"},
                          {"x", ST_BYTE, "%8.0g"}, {"\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2", ST_BYTE, "%8.0g"}},
                         1));
    QCOMPARE(dataed_name_width("abcdefghijklmnop"), 12);
    QCOMPARE(dataed_name_width("abc"), 3);
    QCOMPARE(dataed_name_width("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2"), 18);
    editor e;
    QVERIFY(e.open(2000, 400));
    DataGrid *g = e.g;
    const int a = (g->client_width - 1 - 12 * g->char_width - g->rowhead_width) / g->char_width;
    QVERIFY(a > 60);
    QCOMPARE(g->col_width[0], 14);
    QCOMPARE(g->col_width[1], 62);
    QCOMPARE(g->col_width[2], 10);
    QCOMPARE(g->col_width[3], 20);   // six characters fit in 12 columns: 18 bytes
    QCOMPARE(g->col_width[4], 10);   // beyond the variables
    // A window narrower than the format: cut to what it leaves.
    g->ep.resize(g, g->rowhead_width + 40 * g->char_width, 400);
    const int a2 = (g->client_width - 1 - 12 * g->char_width - g->rowhead_width) / g->char_width;
    QCOMPARE(g->col_width[1], a2 + 2);
    // A very narrow window: every column 8 + 2.
    g->ep.resize(g, 10 * g->char_width, 400);
    for (int c = 0; c < 4; ++c) QCOMPARE(g->col_width[c], 10);
}

// The width table holds every variable and the 100 empty columns a layout
// reaches: a grid at 120,000 columns lays out within it.
void DataGridTest::widthTableAtTheVariableLimit()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 1));
    editor e;
    QVERIFY(e.open(4000, 300));
    DataGrid *g = e.g;
    GridColumnMap *m = g->colmap;
    for (int c = 0; c < GCM_MAX_VARS; ++c) m->varnums[c] = 1;
    m->shown_count = m->shown_count_copy = GCM_MAX_VARS;
    dataed_col_widths(g);
    QCOMPARE(g->col_width[GCM_MAX_VARS - 1], 11);   // "x" in %9.0g
    QCOMPARE(g->col_width[DATAED_WIDTH_ENTRIES - 1], 10);
    g->left_col = GCM_MAX_VARS;
    g->cur_col = GCM_MAX_VARS;
    dataed_layout(g);
    QVERIFY(g->visible_cols >= 1);
    QCOMPARE(g->col_right[1] - g->col_right[0], 11 * g->char_width + 1);
    QCOMPARE(g->col_right[2] - g->col_right[1], 10 * g->char_width + 1);   // the first empty column
    // Right from the last column walks into the empty columns.
    g->ep.key_right(g);
    QCOMPARE(g->cur_col, GCM_MAX_VARS + 1);
    QVERIFY(g->left_col <= GCM_MAX_VARS);
    m->shown_count = m->shown_count_copy = 1;
}

void DataGridTest::navigation()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"}}, 100));
    editor e;
    QVERIFY(e.open(800, 400));
    DataGrid *g = e.g;
    QVERIFY(g->visible_rows > 3 && g->visible_rows < 50);
    // Right at the far right of the empty columns: the cursor stays and the
    // last variable is shown at the left edge.
    for (int k = 0; k < 200; ++k) g->ep.key_right(g);
    QCOMPARE(g->cur_col, 3 + g->visible_cols - 2);
    QCOMPARE(g->left_col, 3);
    for (int k = 0; k < 200; ++k) g->ep.key_left(g);
    QCOMPARE(g->cur_col, 1);
    QCOMPARE(g->left_col, 1);
    // Page Down stops at n_rows.
    for (int k = 0; k < 50; ++k) dataed_page_down(g, 1);
    QCOMPARE(g->cur_row, (int64_t)100);
    QCOMPARE(g->top_row, (int64_t)100);
    dataed_page_up(g, 1);
    QCOMPARE(g->cur_row, (int64_t)100 - (g->visible_rows - 1));
    // Down walks into the empty rows below the data, no further.
    g->ep.goto_obs(g, 100);
    for (int k = 0; k < 200; ++k) g->ep.key_down(g);
    QCOMPARE(g->cur_row, (int64_t)100 + g->visible_rows - 2);
    // Going to an observation; an excluded one lands on the next that passes.
    g->ep.goto_obs(g, 40);
    QCOMPARE(g->cur_row, (int64_t)40);
    QCOMPARE(g->top_row, std::max<int64_t>(1, 40 - g->visible_rows + 2));
    static int64_t rows[] = {2, 4, 6, 50};
    g->row_obs = rows;
    g->row_obs_nobs = 100;   // the list made from the 100 observations
    g->obs_filtered = 1;
    g->n_rows = 4;
    g->ep.goto_obs(g, 3);
    QCOMPARE(g->cur_row, (int64_t)2);
    QCOMPARE(g->ep.row_obs(g, 2), (int64_t)4);
    QCOMPARE(g->ep.row_obs(g, 6), (int64_t)102);   // row n_rows + 2 is N + 2
    g->ep.goto_obs(g, 51);
    QCOMPARE(g->cur_row, (int64_t)1);
    g->row_obs = nullptr;
    g->obs_filtered = 0;
    g->n_rows = 100;
    // Going to a variable, and to one not shown.
    QVERIFY(g->ep.goto_var(g, "c"));
    QCOMPARE(g->cur_col, 3);
    QVERIFY(!g->ep.goto_var(g, "nosuch"));
    // A click on a cell, in the header row, and on the observation numbers.
    bool moved = false;
    const int y2 = g->header_top + 2 * g->row_pitch + 2;   // screen row 2
    const int x2 = g->col_right[1] + 3;                     // screen column 2
    QVERIFY(dataed_click(g, x2, y2, 0, 0, &moved));
    QCOMPARE(g->cur_col, g->left_col + 1);
    QCOMPARE(g->cur_row, g->top_row + 1);
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
    QVERIFY(dataed_click(g, x2, 2, 0, 0, &moved));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_COLUMNS);
    QVERIFY(!g->editing);
    QVERIFY(dataed_click(g, 2, y2, 0, 0, &moved));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_ROWS);
    QCOMPARE(g->sel->last_col, (int64_t)3);
    QVERIFY(dataed_click(g, 2, 2, 0, 0, &moved));   // the corner: everything
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_BLOCK);
    QCOMPARE(QString(g->status_text), QString("100R x 3C"));
    g->ep.key_down(g);   // an arrow key collapses the selection
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
}

// No rows at all: the thumb goes to row 1 and nothing divides by zero.
void DataGridTest::navigationWithoutRows()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}}, 0));
    editor e;
    QVERIFY(e.open(800, 400));
    DataGrid *g = e.g;
    QCOMPARE(g->n_rows, (int64_t)0);
    QCOMPARE(g->rowhead_width, 4 * g->char_width);
    dataed_thumb_scroll(g, 7);
    QCOMPARE(g->top_row, (int64_t)1);
    g->ep.key_down(g);
    g->ep.key_up(g);
    dataed_page_down(g, 1);
    QCOMPARE(g->top_row, (int64_t)1);
    QVERIFY(g->vscroll_pos >= 0);
}

// The column map: all variables but "(e)", a varlist with a repeat, a new
// variable at the end and ticked, hidden names kept hidden.
void DataGridTest::mapAndPane()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"(e)", ST_BYTE, "%8.0g"}, {"b", ST_DOUBLE, "%9.0g"},
                          {"c", ST_DOUBLE, "%9.0g"}},
                         2));
    GridColumnMap *m = gcm_create();
    QVERIFY(m);
    m->cb.show_all(m);
    QCOMPARE(m->cb.count(m), 3);
    QCOMPARE(m->cb.varnum(m, 0), 1);
    QCOMPARE(m->cb.varnum(m, 1), 3);
    QCOMPARE(m->cb.varnum(m, 3), 0);   // at the column count
    QCOMPARE(m->pane->cb.row_count(m->pane), 3);
    for (int r = 0; r < 3; ++r) QVERIFY(std::strcmp(m->pane->cb.name(m->pane, r), "(e)") != 0);
    QVERIFY(m->cb.in_order(m));
    QVERIFY(!m->cb.is_shown(m, "(e)"));
    const int32_t list[] = {4, 1, 4};
    m->cb.from_command_varlist(m, list, 3);
    QCOMPARE(m->cb.count(m), 2);
    QCOMPARE(std::string(gcm_name(m, 0)), std::string("c"));
    QCOMPARE(std::string(gcm_name(m, 1)), std::string("a"));
    QVERIFY(!m->cb.in_order(m));
    QVERIFY(!m->cb.is_shown(m, "b"));
    QCOMPARE(std::string(m->pane->cb.name(m->pane, 0)), std::string("c"));
    QCOMPARE(m->pane->cb.tick(m->pane, 2), 0);   // b, hidden
    // A new variable: a column at the end, ticked; b stays hidden.
    QVERIFY(dsa_add_var(dsa_sys.cur, ST_DOUBLE, "d", "%9.0g") == 0);
    dsa_mirror_load(dsa_sys.cur);
    m->cb.refresh(m);
    QCOMPARE(m->cb.count(m), 3);
    QCOMPARE(std::string(gcm_name(m, 2)), std::string("d"));
    const int32_t row_d = m->pane->cb.find_name(m->pane, "d");
    QVERIFY(row_d >= 0);
    QCOMPARE(m->pane->cb.tick(m->pane, row_d), 1);
    QVERIFY(!m->cb.is_shown(m, "b"));
    m->cb.prune_esample(m);
    QCOMPARE(m->cb.count(m), 3);
    m->cb.destroy(&m);
    QVERIFY(m == nullptr);
}

// A name that is not in the dataset is dropped at once: no column shows
// (or replaces) a variable it does not name.
void DataGridTest::mapDropsUnknownNames()
{
    QVERIFY(make_dataset({{"v1", ST_DOUBLE, "%9.0g"}, {"v2", ST_DOUBLE, "%9.0g"}, {"v3", ST_DOUBLE, "%9.0g"}}, 1));
    GridColumnMap *m = gcm_create();
    QVERIFY(m);
    char names[3][GCM_NAME_SLOT] = {"v3", "nosuch", "v1"};
    m->cb.set_names(m, &names[0][0], 3);
    QCOMPARE(m->cb.count(m), 2);
    QCOMPARE(m->cb.varnum(m, 0), 3);
    QCOMPARE(m->cb.varnum(m, 1), 1);
    QCOMPARE(m->hidden_count, 1);
    QCOMPARE(std::string(m->hidden), std::string("v2"));
    QVERIFY(m->cb.is_shown(m, "v1"));
    QVERIFY(!m->cb.is_shown(m, "v2"));
    m->cb.destroy(&m);
}

void DataGridTest::selection()
{
    GridSelection *s = gridsel_create();
    QVERIFY(s);
    QVERIFY(s->cb.set(s, GSEL_COLUMNS, 3, 1, 3, 10));
    QVERIFY(s->cb.toggle_column(s, 7));
    QVERIFY(s->cb.toggle_column(s, 4));
    QCOMPARE(s->cb.col_count(s, 5), (int64_t)1);
    QCOMPARE(s->cb.col_count(s, -1), (int64_t)3);
    QCOMPARE(s->first_col, (int64_t)3);
    QCOMPARE(s->last_col, (int64_t)7);
    std::vector<int64_t> walked;
    for (void *c = s->cb.first_col(s); c;) walked.push_back(s->cb.next_col(s, &c));
    QCOMPARE(walked, (std::vector<int64_t>{3, 7, 4}));
    QVERIFY(s->cb.cell_selected(s, 5, 7));
    QVERIFY(!s->cb.cell_selected(s, 11, 7));
    QVERIFY(s->cb.toggle_column(s, 7));
    QCOMPARE(s->last_col, (int64_t)4);
    // The only column of a block toggled off: empty, bounds 0 and 0.
    QVERIFY(s->cb.set(s, GSEL_BLOCK, 2, 1, 2, 4));
    QVERIFY(s->cb.toggle_column(s, 2));
    QCOMPARE(s->cb.col_count(s, -1), (int64_t)0);
    QCOMPARE(s->first_col, (int64_t)0);
    QCOMPARE(s->last_col, (int64_t)0);
    QVERIFY(s->cb.first_col(s) == nullptr);
    // Whole rows: the rows walk, columns up to last_col count.
    QVERIFY(s->cb.set(s, GSEL_ROWS, 1, 4, 3, 6));
    walked.clear();
    for (void *c = s->cb.first_unit(s); c;) walked.push_back(s->cb.next_unit(s, &c));
    QCOMPARE(walked, (std::vector<int64_t>{4, 5, 6}));
    QVERIFY(s->cb.cell_selected(s, 5, 3));
    QVERIFY(!s->cb.cell_selected(s, 5, 4));
    QVERIFY(!s->cb.toggle_column(s, 2));   // not a listed kind
    s->cb.set_cell(s, 2, 2);
    QVERIFY(!s->cb.cell_selected(s, 2, 2));
    QVERIFY(s->cb.first_unit(s) == nullptr);
    s->cb.destroy(s);
}

// The location box: name[obs], name and obs, a number alone, an
// abbreviation; digits beyond 64 bits saturate.
void DataGridTest::locationBox()
{
    QVERIFY(make_dataset({{"price", ST_DOUBLE, "%9.0g"}, {"mpg", ST_DOUBLE, "%9.0g"}, {"weight", ST_DOUBLE, "%9.0g"}},
                         30));
    editor e;
    QVERIFY(e.open(800, 300));
    DataGrid *g = e.g;
    struct row {
        const char *text;
        int32_t col;
        int64_t row;
    } const cases[] = {
        {"mpg[12]", 2, 12}, {"weight 7", 3, 7}, {"20", 3, 20}, {"pr", 1, 20}, {"mpg[]", 2, 20},
        {"weight[99999999999999999999999]", 3, 30},
    };
    for (const row &r : cases) {
        dataed_doc_location_jump(&e.doc, r.text);
        QCOMPARE(g->cur_col, r.col);
        QCOMPARE(g->cur_row, r.row);
    }
    QCOMPARE(dataed_location_obs("99999999999999999999999"), INT64_MAX);
    QCOMPARE(dataed_location_obs("9223372036854775807"), INT64_MAX);
    QCOMPARE(dataed_location_obs("9223372036854775806x"), INT64_MAX - 1);
    QCOMPARE(dataed_location_obs("x1"), (int64_t)0);
    // The title without a file name.
    mac_store("S_FN", "https://example.org/data/auto.dta");
    dataed_doc_update_title(&e.doc);
    QCOMPARE(QString::fromStdString(e.doc.title), QString("auto.dta"));
    mac_store("S_FN", "/home/u/auto.dta");
    dataed_doc_update_title(&e.doc);
    QCOMPARE(QString::fromStdString(e.doc.title), QString("/home/u/auto.dta"));
}

void DataGridTest::formatClasses()
{
    struct row {
        const char *format;
        int cls;
    } const cases[] = {
        {"%9s", 1},   {"%-12s", 1}, {"%9.2f", 2}, {"%9.2fc", 2}, {"%9.0g", 3},  {"%12.0gc", 3}, {"%10.2e", 4},
        {"%tC", 5},   {"%tc", 6},   {"%td", 7},   {"%-tdDD", 7}, {"%d", 7},     {"%tw", 8},     {"%tm", 9},
        {"%tq", 10},  {"%th", 11},  {"%ty", 12},  {"%tbcal", 13}, {"%", 0},     {"9.0g", 0},    {"%21x", 0},
    };
    for (const row &r : cases) QCOMPARE(dataed_format_class_of(r.format), r.cls);
}

QTEST_MAIN(DataGridTest)
#include "data_grid_test.moc"

