// Find in the grid (collation strengths, whole cell, empty texts, labels,
// selected columns, wrapping both ways) and the print layout (rows per
// page, strips across, the strip texts, the print area of a selection and
// the fitting of a printed text).

#include <string>
#include <vector>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/strval.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_find.h"
#include "ui/dataeditor/grid_print.h"
#include "tests/qt/dataeditor/grid_fixture.h"

#include <QtTest>

using namespace grid_fixture;

namespace {

// Seven str10 columns s1..s7 over n observations, every cell "hay", and a
// labelled byte yn (obs % 2) and a double num (obs) after them.
bool hay(int64_t n)
{
    std::vector<var_spec> vars;
    static const char *const names[] = {"s1", "s2", "s3", "s4", "s5", "s6", "s7"};
    for (const char *nm : names) vars.push_back({nm, (storage_type)10, "%10s"});
    vars.push_back({"yn", ST_BYTE, "%8.0g"});
    vars.push_back({"num", ST_DOUBLE, "%9.0g"});
    if (!make_dataset(vars, n)) return false;
    for (int64_t o = 1; o <= n; ++o) {
        for (int v = 1; v <= 7; ++v) put_str(v, o, "hay");
        dsa_put_byte(dsa_sys.cur, 8, (uint64_t)o, (int8_t)(o % 2));
        put_num(9, o, (double)o);
    }
    return label_yn(8);
}

// The grid whose search the message pump stops, as the Data Editor frame
// does when it is closed while a search runs.
DataGrid *closing = nullptr;
int close_during_search(int)
{
    if (closing) closing->find_stopped = 1;
    return 0;
}

}  // namespace

class GridFindPrintTest : public QObject {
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
    void strengthsAndWholeCell();
    void onlyMatchWraps();
    void emptyTextFindsEmptyStrings();
    void labelsOnlyWhileShown();
    void selectedColumnsInOrder();
    void filteredRows();
    void stoppedByClosing();
    void rowsPerPageAndPagesDown();
    void stripsAcross();
    void printAreaOfSelection();
    void fittingText();
};

// The collator's strength from the options: ignoring diacritics ignores
// case too; match case alone keeps diacritics.
void GridFindPrintTest::strengthsAndWholeCell()
{
    struct row {
        const char *cell;
        const char *pattern;
        int whole, match_case, ignore_diacritics;
        bool found;
    } const cases[] = {
        {"caf\xc3\xa9", "CAFE", 0, 0, 1, true},
        {"caf\xc3\xa9", "CAFE", 0, 1, 1, true},    // é = E even with match case
        {"caf\xc3\xa9", "CAFE", 0, 0, 0, false},   // secondary: é is not e
        {"caf\xc3\xa9", "caf\xc3\xa9", 0, 1, 0, true},
        {"Cafe", "cafe", 0, 0, 0, true},
        {"Cafe", "cafe", 0, 1, 0, false},
        {"xaby", "ab", 0, 0, 0, true},
        {"xaby", "ab", 1, 0, 0, false},
        {"AB", "ab", 1, 0, 0, true},
        {"AB", "ab", 1, 1, 0, false},
        {"\xc3\x89t\xc3\xa9", "ete", 1, 0, 1, true},
    };
    for (const row &c : cases) {
        QVERIFY(hay(4));
        put_str(3, 3, c.cell);
        editor e;
        QVERIFY(e.open());
        DataGrid *g = e.g;
        const bool found = g->ep.find(g, c.pattern, 1, c.whole, c.match_case, c.ignore_diacritics);
        QVERIFY2(found == c.found, (std::string(c.cell) + " / " + c.pattern).c_str());
        QCOMPARE(g->find_result, c.found ? 1 : 0);
        if (found) {
            QCOMPARE(g->cur_col, 3);
            QCOMPARE(g->cur_row, (int64_t)3);
            QCOMPARE((int)g->find_option, 0);
        } else {
            QCOMPARE((int)g->find_option, 1);   // it went round once
            QCOMPARE(g->cur_col, 1);
        }
    }
}

void GridFindPrintTest::onlyMatchWraps()
{
    QVERIFY(hay(5));
    put_str(4, 2, "needle");
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    // From before it: found without wrapping.
    QVERIFY(g->ep.find(g, "needle", 1, 0, 0, 0));
    QCOMPARE(g->cur_col, 4);
    QCOMPARE(g->cur_row, (int64_t)2);
    QCOMPARE((int)g->find_option, 0);
    // On it, both ways: round the grid to the cell itself.
    for (int forward : {1, 0}) {
        QVERIFY(g->ep.find(g, "needle", forward, 0, 0, 0));
        QCOMPARE(g->cur_col, 4);
        QCOMPARE(g->cur_row, (int64_t)2);
        QCOMPARE((int)g->find_option, 1);
        QCOMPARE(g->find_result, 1);
    }
    // Backwards from the last cell reaches it without wrapping.
    g->cur_col = 9;
    g->cur_row = 5;
    QVERIFY(g->ep.find(g, "NEEDLE", 0, 1, 0, 0));
    QCOMPARE(g->cur_col, 4);
    QCOMPARE((int)g->find_option, 0);
    // A null text searches nothing.
    QVERIFY(!g->ep.find(g, nullptr, 1, 0, 0, 0));
    QCOMPARE(g->find_result, -1);
}

void GridFindPrintTest::emptyTextFindsEmptyStrings()
{
    QVERIFY(hay(4));
    put_str(6, 3, "");
    put_str(2, 1, "");
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    // Numeric cells (yn, num) never match the empty text.
    g->cur_col = 3;
    g->cur_row = 1;
    QVERIFY(g->ep.find(g, "", 1, 0, 0, 0));
    QCOMPARE(g->cur_col, 6);
    QCOMPARE(g->cur_row, (int64_t)3);
    QVERIFY(g->ep.find(g, "", 1, 1, 0, 0));
    QCOMPARE(g->cur_col, 2);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE((int)g->find_option, 1);
    // A text never matches an empty cell.
    put_str(6, 3, "hay");
    put_str(2, 1, "hay");
    QVERIFY(!g->ep.find(g, "", 1, 0, 0, 0));
}

void GridFindPrintTest::labelsOnlyWhileShown()
{
    QVERIFY(hay(4));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int labels;
        const char *pattern;
        bool found;
    } const cases[] = {{1, "yes", true}, {0, "yes", false}, {0, "1", true}, {1, "no", true}, {0, "no", false}};
    for (const row &c : cases) {
        g->show_labels = (uint8_t)c.labels;
        g->cur_col = 1;
        g->cur_row = 1;
        g->sel->cb.set_cell(g->sel, 1, 1);
        const bool found = g->ep.find(g, c.pattern, 1, 1, 0, 0);
        QVERIFY2(found == c.found, c.pattern);
        if (found) QVERIFY2(g->cur_col == 8, (std::string(c.pattern) + " col " + std::to_string(g->cur_col) + " row " + std::to_string(g->cur_row)).c_str());
    }
    // The number itself in its display format, trimmed.
    g->show_labels = 1;
    QVERIFY(g->ep.find(g, "3", 1, 1, 0, 0));
    QCOMPARE(g->cur_col, 9);
    QCOMPARE(g->cur_row, (int64_t)3);
}

// Whole columns 7 and 2 selected: from column 2 to column 7 of the same
// row, then column 2 of the next; backwards the other way.
void GridFindPrintTest::selectedColumnsInOrder()
{
    QVERIFY(hay(3));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    GridSelection *s = g->sel;
    QVERIFY(s->cb.set(s, GSEL_COLUMNS, 7, 1, 7, 3));
    QVERIFY(s->cb.toggle_column(s, 2));
    g->cur_col = 2;
    g->cur_row = 1;
    struct step {
        int forward;
        int32_t col;
        int64_t row;
        int wrapped;
    } const steps[] = {{1, 7, 1, 0}, {1, 2, 2, 0}, {1, 7, 2, 0}, {1, 2, 3, 0}, {1, 7, 3, 0},
                       {1, 2, 1, 1}, {0, 7, 3, 1}, {0, 2, 3, 0}, {0, 7, 2, 0}};
    for (const step &st : steps) {
        QVERIFY(g->ep.find(g, "hay", st.forward, 0, 0, 0));
        QCOMPARE(g->cur_col, st.col);
        QCOMPARE(g->cur_row, st.row);
        QCOMPARE((int)g->find_option, st.wrapped);
        QCOMPARE(s->cb.kind(s), (int32_t)GSEL_COLUMNS);   // the area stays
    }
    // A block confines the search to its cells.
    QVERIFY(s->cb.set(s, GSEL_BLOCK, 3, 2, 4, 3));
    put_str(5, 2, "pin");
    put_str(3, 1, "pin");
    QVERIFY(!g->ep.find(g, "pin", 1, 0, 0, 0));
    put_str(4, 3, "pin");
    QVERIFY(g->ep.find(g, "pin", 1, 0, 0, 0));
    QCOMPARE(g->cur_col, 4);
    QCOMPARE(g->cur_row, (int64_t)3);
}

// Under the observation filter the rows searched are the kept ones and the
// cursor lands on the row of the found observation.
void GridFindPrintTest::filteredRows()
{
    QVERIFY(hay(10));
    put_str(1, 4, "pin");
    put_str(1, 8, "pin");
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    g->ep.set_obs_filter(g, "if num > 5", "");
    QCOMPARE(g->n_rows, (int64_t)5);
    QVERIFY(g->ep.find(g, "pin", 1, 1, 0, 0));
    QCOMPARE(g->cur_row, (int64_t)3);
    QCOMPARE(g->ep.row_obs(g, g->cur_row), (int64_t)8);
    QVERIFY(g->ep.find(g, "pin", 1, 1, 0, 0));   // observation 4 is not shown
    QCOMPARE(g->cur_row, (int64_t)3);
    QCOMPARE((int)g->find_option, 1);
}

void GridFindPrintTest::stoppedByClosing()
{
    QVERIFY(hay(60));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    const poll_host_hooks saved_hooks = poll_host;
    const uint32_t saved_time = winpoll.polltime;
    poll_host.pump_events = close_during_search;
    winpoll.polltime = 0;
    closing = g;
    const bool found = g->ep.find(g, "zzz", 1, 0, 0, 0);
    closing = nullptr;
    poll_host = saved_hooks;
    winpoll.polltime = saved_time;
    QVERIFY(!found);
    QCOMPARE(g->find_result, -1);
    QCOMPARE((int)g->find_busy, 0);
    QCOMPARE(interp.busy, (uint8_t)0);
    // The next search runs again.
    put_str(5, 40, "zzz");
    QVERIFY(g->ep.find(g, "zzz", 1, 0, 0, 0));
    QCOMPARE(g->find_result, 1);
    QCOMPARE(g->cur_row, (int64_t)40);
}

void GridFindPrintTest::rowsPerPageAndPagesDown()
{
    QVERIFY(hay(100));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    const double pitch_mm = g->row_pitch * DATAED_MM_PER_PIXEL;
    struct row {
        double height_mm;
        int64_t per_page;
        int64_t pages;
    } const cases[] = {
        {pitch_mm * 0.5, 1, 100},    // shorter than two rows: one data row a page
        {pitch_mm * 1.99, 1, 100},
        {pitch_mm * 2.01, 1, 100},
        {pitch_mm * 3.01, 2, 50},
        {pitch_mm * 11.01, 10, 10},
        {pitch_mm * 12.01, 11, 10},
        {pitch_mm * 500, 499, 1},
    };
    for (const row &c : cases) {
        QCOMPARE(g->ep.print_rows_per_page(g, c.height_mm), c.per_page);
        QCOMPARE(g->ep.print_pages_down(g, c.height_mm, 0), c.pages);
    }
}

void GridFindPrintTest::stripsAcross()
{
    QVERIFY(hay(5));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    for (int c = 0; c < 9; ++c) g->col_width[c] = 10;
    g->col_width[6] = 45;   // column 7, wider than a page
    // A page of exactly 30 characters beside the row numbers.
    const double width_mm = (30 + g->rowhead_width / g->char_width + 0.5) * g->char_width * DATAED_MM_PER_PIXEL;
    QCOMPARE(g->ep.print_chars_per_page(g, width_mm), (int64_t)30);
    const char *const strips[] = {"_1_2_3", "_4_5_6", "7", "_8_9"};
    QCOMPARE(g->ep.print_pages_across(g, width_mm, 0), (int64_t)4);
    for (int i = 0; i < 4; ++i) {
        std::string out;
        QVERIFY(g->ep.print_page_columns(g, width_mm, i + 1, &out, 0));
        QCOMPARE(QString::fromStdString(out), QString(strips[i]));
    }
    std::string out;
    QVERIFY(!g->ep.print_page_columns(g, width_mm, 5, &out, 0));
    QVERIFY(!g->ep.print_page_columns(g, width_mm, 0, &out, 0));
    const double pitch_mm = g->row_pitch * DATAED_MM_PER_PIXEL;
    QCOMPARE(g->ep.print_page_count(g, pitch_mm * 3.01, width_mm, 0), (int64_t)(3 * 4));
    // A width exactly filling the page is alone too; a sum equal to the
    // page still fits.
    g->col_width[6] = 30;
    g->col_width[7] = 20;
    const char *const exact[] = {"_1_2_3", "_4_5_6", "7", "_8_9"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(g->ep.print_page_columns(g, width_mm, i + 1, &out, 0));
        QCOMPARE(QString::fromStdString(out), QString(exact[i]));
    }
}

void GridFindPrintTest::printAreaOfSelection()
{
    QVERIFY(hay(6));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    GridSelection *s = g->sel;
    for (int c = 0; c < 9; ++c) g->col_width[c] = 10;
    const double width_mm = (30 + g->rowhead_width / g->char_width + 0.5) * g->char_width * DATAED_MM_PER_PIXEL;
    struct row {
        int32_t kind;
        int64_t c1, r1, c2, r2;
        bool possible;
        int64_t rows, cols, last_row;
        const char *first_strip;
    } const cases[] = {
        {GSEL_CELL, 2, 2, 2, 2, false, 0, 0, 0, "_1_2_3"},
        {GSEL_BLOCK, 2, 6, 3, 9, true, 1, 2, 6, "_2_3"},   // a block on the last row
        {GSEL_BLOCK, 8, 2, 12, 3, true, 2, 2, 3, "_8_9"},   // columns past the last are not printed
        {GSEL_BLOCK, 9, 2, 9, 3, true, 2, 1, 3, "_9"},
        {GSEL_ROWS, 1, 2, 9, 4, true, 3, 9, 4, "_1_2_3"},
        {GSEL_COLUMNS, 4, 1, 6, 6, true, 6, 3, 6, "_4_5_6"},
        {GSEL_BLOCK, 2, 7, 3, 9, false, 0, 2, 6, "_2_3"},   // starts below the data
    };
    for (const row &c : cases) {
        QVERIFY(s->cb.set(s, c.kind, c.c1, c.r1, c.c2, c.r2));
        QCOMPARE(g->ep.print_possible(g), c.possible);
        QCOMPARE(g->ep.print_rows(g), c.rows);
        QCOMPARE(g->ep.print_cols(g), c.cols);
        QCOMPARE(g->ep.print_last_row(g), c.last_row);
        std::string out;
        QVERIFY(g->ep.print_page_columns(g, width_mm, 1, &out, 1));
        QCOMPARE(QString::fromStdString(out), QString(c.first_strip));
    }
    // Whole columns picked out of order print in ascending order, numbered
    // as in the grid.
    QVERIFY(s->cb.set(s, GSEL_COLUMNS, 6, 1, 6, 6));
    QVERIFY(s->cb.toggle_column(s, 2));
    QVERIFY(s->cb.toggle_column(s, 9));
    std::string out;
    QVERIFY(g->ep.print_page_columns(g, width_mm, 1, &out, 1));
    QCOMPARE(QString::fromStdString(out), QString("_2_6_9"));
    QCOMPARE(g->ep.print_pages_down(g, g->row_pitch * DATAED_MM_PER_PIXEL * 3.01, 1), (int64_t)3);
    // The printed cell texts come through the row map like the screen's.
    g->ep.set_obs_filter(g, "if num > 3", "");
    std::string text;
    int64_t obs = 0;
    int32_t var = 0;
    bool left = true;
    QVERIFY(g->ep.print_cell_text(g, 2, 9, &text, &obs, &var, &left));
    QCOMPARE(obs, (int64_t)5);
    QCOMPARE(var, 9);
    QVERIFY(!left);
    QCOMPARE(QString::fromStdString(text).trimmed(), QString("5"));
    QVERIFY(!g->ep.print_cell_text(g, 4, 9, &text, &obs, &var, &left));   // below the data
    QVERIFY(!g->ep.print_cell_text(g, 1, 10, &text, &obs, &var, &left));  // right of the columns
    g->ep.clear_filters(g, nullptr);
    // While the grid is being made nothing is printed.
    g->creating = 1;
    QVERIFY(!g->ep.print_possible(g));
    QCOMPARE(g->ep.print_rows(g), (int64_t)0);
    QCOMPARE(g->ep.print_page_count(g, 100, 100, 0), (int64_t)1);
    g->creating = 0;
}

void GridFindPrintTest::fittingText()
{
    QVERIFY(hay(2));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    const int extra = g->rowhead_width / g->char_width;
    auto width_for = [&](int chars) { return (chars + extra + 0.5) * g->char_width * DATAED_MM_PER_PIXEL; };
    struct row {
        int chars;   // characters across, before the two of the margin
        const char *text;
        const char *fitted;
    } const cases[] = {
        {12, "abcdefghij", "abcdefghij"},       // 10 fit in 12 - 2
        {12, "abcdefghijk", "abcdefg..."},      // 11 do not: 7 and the mark
        {5, "abcdef", "..."},                    // the least width, 3: the mark alone
        {0, "abcd", "..."},
        {9, "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97", "\xe6\xbc\xa2\xe5\xad\x97..."},   // CJK: 2 columns each
        {9, "\xe6\xbc\xa2\xe5\xad\x97", "\xe6\xbc\xa2\xe5\xad\x97"},
    };
    for (const row &c : cases) {
        std::string t = c.text;
        g->ep.print_fit_text(g, width_for(c.chars), &t);
        QCOMPARE(QString::fromStdString(t), QString::fromUtf8(c.fitted));
    }
}

QTEST_MAIN(GridFindPrintTest)
#include "grid_find_print_test.moc"
