// The grid's observation and variable filters: the browse/edit arguments
// read by the kernel's parser, the row-to-observation map, re-applying a
// filter after the data changed, the reuse of the row list, rows below the
// filtered data, over-long texts, and the variable filter's operations.

#include <string>
#include <vector>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/strval.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_text.h"
#include "tests/qt/dataeditor/grid_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace grid_fixture;

namespace {

// x = 10 * obs, y = -obs, z = obs, yn = obs % 2 (labelled), over n observations.
bool four_vars(int64_t n)
{
    if (!make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"y", ST_DOUBLE, "%9.0g"}, {"z", ST_DOUBLE, "%9.0g"},
                       {"yn", ST_BYTE, "%8.0g"}},
                      n))
        return false;
    for (int64_t o = 1; o <= n; ++o) {
        put_num(1, o, 10.0 * (double)o);
        put_num(2, o, -(double)o);
        put_num(3, o, (double)o);
        dsa_put_byte(dsa_sys.cur, 4, (uint64_t)o, (int8_t)(o % 2));
    }
    return label_yn(4);
}

std::vector<int64_t> span(int64_t a, int64_t b)
{
    std::vector<int64_t> v;
    for (int64_t o = a; o <= b; ++o) v.push_back(o);
    return v;
}

QString obs_text(const std::vector<int64_t> &v)
{
    QStringList s;
    for (int64_t o : v) s << QString::number(o);
    return s.join(' ');
}

}  // namespace

class GridFilterTest : public QObject {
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
    void argumentsOfTheCommand();
    void argumentErrors();
    void batchMode();
    void overLongTexts();
    void reapplyingKeepsTheObservation();
    void rowsBelowTheFilteredData();
    void rowListReuse();
    void extendingTheData();
    void variableFilter();
    void hideAndKeepSelected();
    void filteredRowsPainted();
};

// Each argument text: the columns, the observations shown, the label
// switch and the texts kept.
void GridFilterTest::argumentsOfTheCommand()
{
    struct row {
        const char *args;
        const char *columns;
        std::vector<int64_t> rows;
        int labels;
        int vars_filtered;
        int obs_filtered;
        const char *filter_text;
    } const cases[] = {
        {"x y if z > 2", "x y", span(3, 6), 1, 1, 1, "if z > 2"},
        {"in 3/5", "x y z yn", span(3, 5), 1, 0, 1, "in 3/5"},
        {"if z > 2 in 2/4", "x y z yn", span(3, 4), 1, 0, 1, "if z > 2 in 2/4"},
        {"if z >= 5 in -2/l", "x y z yn", span(5, 6), 1, 0, 1, "if z >= 5 in -2/l"},
        {", nolabel", "x y z yn", span(1, 6), 0, 0, 0, ""},
        {"yn, label", "yn", span(1, 6), 1, 1, 0, ""},
        {"x x y x", "x y", span(1, 6), 1, 1, 0, ""},   // a repeated name shows once
        {"z-yn x", "z yn x", span(1, 6), 1, 1, 0, ""},
        {"if   z == 1 | z == 6  ", "x y z yn", {1, 6}, 1, 0, 1, "if z == 1 | z == 6"},
        {"if y", "x y z yn", span(1, 6), 1, 0, 1, "if y"},   // every value non-zero
        {"if z > 100", "x y z yn", {}, 1, 0, 1, "if z > 100"},
        // A typed range longer than the parser keeps is kept as its numbers.
        {"in 000000000000000000000000000000000000003/5", "x y z yn", span(3, 5), 1, 0, 1, "in 3/5"},
    };
    for (const row &c : cases) {
        QVERIFY(four_vars(6));
        editor e;
        QCOMPARE(e.open_command(c.args), 0);
        DataGrid *g = e.g;
        QCOMPARE(QString::fromStdString(column_names(g)), QString(c.columns));
        QCOMPARE(obs_text(rows_shown(g)), obs_text(c.rows));
        QCOMPARE((int)g->n_rows, (int)c.rows.size());
        QCOMPARE((int)g->show_labels, c.labels);
        QCOMPARE((int)g->vars_filtered, c.vars_filtered);
        QCOMPARE((int)g->obs_filtered, c.obs_filtered);
        QCOMPARE(QString(g->filter_text), QString(c.filter_text));
        // The grid opens on row 1 whatever the filter keeps.
        QCOMPARE(g->cur_row, (int64_t)1);
    }
    // nolabel shows the codes of a labelled variable, label its labels.
    for (const char *args : {"yn, nolabel", "yn, nolab", "yn, lab", "yn"}) {
        QVERIFY(four_vars(2));
        editor e;
        QCOMPARE(e.open_command(args), 0);
        grid_cell_look look;
        QVERIFY(dataed_screen_text(e.g, 1, 1, &look));
        const bool codes = std::strstr(args, "nol") != nullptr;
        QCOMPARE(QString::fromStdString(look.text).trimmed(), QString(codes ? "1" : "yes"));
        QCOMPARE(look.role, codes ? (int)GRID_TEXT_NUMERIC : (int)GRID_TEXT_VLABEL);
    }
}

void GridFilterTest::argumentErrors()
{
    struct row {
        const char *args;
        int rc;
    } const cases[] = {
        {"nosuch", 111},
        {"x, badopt", 198},
        {"in 9/10", 198},
        {"if nosuch > 1", 111},
        {"x using y", 101},
    };
    for (const row &c : cases) {
        QVERIFY(four_vars(6));
        editor e;
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        const int rc = e.open_command(c.args);
        kmcl_capture_end(&cap);
        QVERIFY2(rc == c.rc, c.args);
        QCOMPARE(dsa_sys.mirror.N, (uint64_t)6);
    }
}

void GridFilterTest::batchMode()
{
    QVERIFY(four_vars(3));
    const uint8_t saved = ksettings.batch_mode;
    ksettings.batch_mode = 1;
    editor e;
    const int rc = e.open_command("nosuch, badopt");
    ksettings.batch_mode = saved;
    QCOMPARE(rc, 8002);
}

// A text that is not kept is said so, every time; what is kept is whole.
void GridFilterTest::overLongTexts()
{
    struct row {
        size_t bytes;   // of the expression typed after "if "
        bool kept;
    } const cases[] = {{4092, true}, {4093, false}, {4100, false}, {4131, false}, {4132, false}, {5000, false}};
    for (const row &c : cases) {
        QVERIFY(four_vars(6));
        // "z >", blanks, "5": the expression's value does not depend on its length.
        std::string exp = "z >" + std::string(c.bytes - 4, ' ') + "5";
        QCOMPARE(exp.size(), c.bytes);
        editor e;
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        const int rc = e.open_command(("if " + exp).c_str());
        const std::vector<std::string> shown = kmcl_capture_end(&cap);
        QCOMPARE(rc, 0);
        DataGrid *g = e.g;
        const bool said = std::find(shown.begin(), shown.end(),
                                    "expression too long in this context; expression ignored") != shown.end();
        QVERIFY2(said != c.kept, std::to_string(c.bytes).c_str());
        QCOMPARE((int)g->obs_filtered, c.kept ? 1 : 0);
        QCOMPARE(obs_text(rows_shown(g)), obs_text(c.kept ? std::vector<int64_t>{6} : span(1, 6)));
        QCOMPARE(std::strlen(g->if_text), c.kept ? c.bytes + 3 : (size_t)0);
    }
    // The frame's own texts: one too long for its field is dropped and said
    // so, the other one kept.
    QVERIFY(four_vars(6));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    const std::string long_in = "in " + std::string(80, '0') + "2/3";
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    g->ep.set_obs_filter(g, "if z < 3", long_in.c_str());
    const std::vector<std::string> shown = kmcl_capture_end(&cap);
    QCOMPARE((int)shown.size(), 1);
    QCOMPARE(QString::fromStdString(shown[0]), QString("expression too long in this context; expression ignored"));
    QCOMPARE(QString(g->filter_text), QString("if z < 3"));
    QCOMPARE(obs_text(rows_shown(g)), obs_text({1, 2}));
}

// After the data change the current observation stays current while it
// passes; else row 1.
void GridFilterTest::reapplyingKeepsTheObservation()
{
    QVERIFY(four_vars(8));
    editor e;
    QCOMPARE(e.open_command("if z > 2", 1), 0);
    DataGrid *g = e.g;
    QCOMPARE(obs_text(rows_shown(g)), obs_text(span(3, 8)));
    g->cur_row = 3;   // observation 5
    put_num(3, 3, 0);   // observation 3 leaves: 5 moves up a row
    g->ep.refresh(g, 5, nullptr, 0);
    QCOMPARE(obs_text(rows_shown(g)), obs_text(span(4, 8)));
    QCOMPARE(g->cur_row, (int64_t)2);
    QCOMPARE(g->ep.row_obs(g, g->cur_row), (int64_t)5);
    put_num(3, 5, 0);   // the current observation itself leaves
    g->ep.refresh(g, 5, nullptr, 0);
    QCOMPARE(obs_text(rows_shown(g)), obs_text({4, 6, 7, 8}));
    QCOMPARE(g->cur_row, (int64_t)1);
    // Beyond the last kept observation: row 1 as well.
    g->cur_row = 4;   // observation 8
    put_num(3, 8, 0);
    put_num(3, 7, 0);
    g->ep.refresh(g, 5, nullptr, 0);
    QCOMPARE(obs_text(rows_shown(g)), obs_text({4, 6}));
    QCOMPARE(g->cur_row, (int64_t)1);
    // False everywhere: no rows, row 1, which stands below the filtered
    // data for the next new observation.
    for (int64_t o = 1; o <= 8; ++o) put_num(3, o, 0);
    g->cur_row = 2;
    g->ep.refresh(g, 5, nullptr, 0);
    QCOMPARE(g->n_rows, (int64_t)0);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(QString(g->status_text), QString("x[9]"));
    // Cleared: every observation again, the dataset untouched.
    g->ep.clear_filters(g, nullptr);
    QCOMPARE(g->n_rows, (int64_t)8);
    QCOMPARE((int)g->obs_filtered, 0);
    QCOMPARE(dsa_sys.mirror.N, (uint64_t)8);
}

// Row n_rows + k is observation N + k: typing below the filtered rows
// addresses new observations.
void GridFilterTest::rowsBelowTheFilteredData()
{
    QVERIFY(four_vars(6));
    editor e;
    QCOMPARE(e.open_command("if z > 3", 1), 0);
    DataGrid *g = e.g;
    struct row {
        int64_t row, obs;
    } const cases[] = {{0, 0}, {-3, 0}, {1, 4}, {3, 6}, {4, 7}, {5, 8}, {100, 103}};
    for (const row &c : cases) QCOMPARE(g->ep.row_obs(g, c.row), c.obs);
    // Without the filter a row is its observation.
    g->ep.clear_filters(g, nullptr);
    QCOMPARE(g->ep.row_obs(g, 9), (int64_t)9);
}

// The row list is kept while the range is neither longer than it nor
// shorter than 95 % of it.
void GridFilterTest::rowListReuse()
{
    QVERIFY(four_vars(200));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    struct row {
        int64_t last;       // "in 1/last"
        int64_t capacity;   // of the row list afterwards
    } const steps[] = {{100, 100}, {96, 100}, {95, 100}, {94, 94}, {94, 94}, {95, 95},
                       {100, 100}, {101, 101}, {20, 20}, {200, 200}};
    for (const row &s : steps) {
        const std::string in = "in 1/" + std::to_string(s.last);
        g->ep.set_obs_filter(g, "", in.c_str());
        QCOMPARE(g->row_obs_cap, s.capacity);
        QCOMPARE(g->n_rows, s.last);
        QCOMPARE(g->ep.row_obs(g, s.last), s.last);
    }
    // No filter text: no list.
    g->ep.set_obs_filter(g, "", "");
    QCOMPARE(g->row_obs_cap, (int64_t)0);
    QVERIFY(g->row_obs == nullptr);
    QCOMPARE(g->n_rows, (int64_t)200);
}

void GridFilterTest::extendingTheData()
{
    QVERIFY(four_vars(6));
    editor e;
    QCOMPARE(e.open_command("if z > 4", 1), 0);
    DataGrid *g = e.g;
    QVERIFY(dataed_extend_obs(g, 4));   // already there: nothing
    QCOMPARE(dsa_sys.mirror.N, (uint64_t)6);
    QVERIFY(dataed_extend_obs(g, 9));
    QCOMPARE(dsa_sys.mirror.N, (uint64_t)9);
    QVERIFY(double_is_missing(dsa_get_double(dsa_sys.cur, 1, 9)));
    QCOMPARE(obs_text(rows_shown(g)), obs_text({5, 6, 7, 8, 9}));
    QCOMPARE(g->laid_out_rows, (int64_t)5);
    QCOMPARE(g->ep.row_obs(g, 6), (int64_t)10);
}

void GridFilterTest::variableFilter()
{
    QVERIFY(four_vars(4));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    g->cur_col = 4;
    std::vector<char> names(3 * GCM_NAME_SLOT, '\0');
    std::strcpy(names.data(), "z");
    std::strcpy(names.data() + GCM_NAME_SLOT, "nosuch");
    std::strcpy(names.data() + 2 * GCM_NAME_SLOT, "x");
    g->ep.set_var_filter(g, names.data(), 3);
    QCOMPARE(QString::fromStdString(column_names(g)), QString("z x"));
    QCOMPARE((int)g->vars_filtered, 1);
    QVERIFY(g->cur_col >= 1 && g->cur_col <= 2);
    QVERIFY(g->ep.var_passes_filter(g, "x"));
    QVERIFY(!g->ep.var_passes_filter(g, "y"));
    QVERIFY(!g->ep.var_passes_filter(g, "yn"));
    // Every variable named: no filter in force.
    std::vector<char> all(4 * GCM_NAME_SLOT, '\0');
    const char *order[] = {"yn", "z", "y", "x"};
    for (int i = 0; i < 4; ++i) std::strcpy(all.data() + i * GCM_NAME_SLOT, order[i]);
    g->ep.set_var_filter(g, all.data(), 4);
    QCOMPARE(dataed_col_count(g), 4);
    QCOMPARE((int)g->vars_filtered, 0);
    QVERIFY(g->ep.var_passes_filter(g, "y"));
    g->ep.clear_filters(g, nullptr);
    QCOMPARE(dataed_col_count(g), 4);
    QCOMPARE((int)g->vars_filtered, 0);
    QVERIFY(g->ep.var_passes_filter(g, "yn"));
}

void GridFilterTest::hideAndKeepSelected()
{
    struct row {
        bool keep;
        std::vector<int64_t> cols;   // selected whole columns
        const char *after;
    } const cases[] = {
        {false, {2}, "x z yn"},
        {false, {1, 4}, "y z"},
        {true, {3, 1}, "x z"},
        {true, {4}, "yn"},
    };
    for (const row &c : cases) {
        QVERIFY(four_vars(3));
        editor e;
        QVERIFY(e.open());
        DataGrid *g = e.g;
        GridSelection *s = g->sel;
        QVERIFY(s->cb.set(s, GSEL_COLUMNS, c.cols[0], 1, c.cols[0], 3));
        for (size_t i = 1; i < c.cols.size(); ++i) QVERIFY(s->cb.toggle_column(s, c.cols[i]));
        if (c.keep) g->ep.keep_selected_vars(g);
        else g->ep.hide_selected_vars(g);
        QCOMPARE(QString::fromStdString(column_names(g)), QString(c.after));
        QCOMPARE((int)g->vars_filtered, 1);
        QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
    }
    // A block is no column selection: nothing changes.
    QVERIFY(four_vars(3));
    editor e;
    QVERIFY(e.open());
    DataGrid *g = e.g;
    QVERIFY(g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, 2, 2));
    g->ep.hide_selected_vars(g);
    QCOMPARE(QString::fromStdString(column_names(g)), QString("x y z yn"));
}

// The painter reads cells through the row map: row 3 of a grid filtered to
// observations 3 to 5 looks as row 5 of the whole grid, and the row below
// the filtered data is as empty as a row below the whole data.
void GridFilterTest::filteredRowsPainted()
{
    QVERIFY(four_vars(6));
    auto paint = [](DataGrid *g) {
        QImage img(g->client_width, g->client_height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        g->hdc = &p;
        dataed_paint_cells(g);
        g->hdc = nullptr;
        return img;
    };
    editor whole;
    QVERIFY(whole.open());
    const QImage all = paint(whole.g);
    editor part;
    QCOMPARE(part.open_command("in 3/5"), 0);
    const QImage some = paint(part.g);
    DataGrid *g = part.g;
    auto row_strip = [&](const QImage &img, int j) {
        return img.copy(0, g->header_top + j * g->row_pitch, img.width(), g->row_height);
    };
    QCOMPARE(row_strip(some, 3), row_strip(all, 5));
    QCOMPARE(row_strip(some, 2), row_strip(all, 4));
    QCOMPARE(row_strip(some, 4), row_strip(all, 7));
    QVERIFY(row_strip(some, 3) != row_strip(all, 3));
    const QString dir = QDir::tempPath() + "/shots";
    QDir().mkpath(dir);
    some.save(dir + "/grid_filtered_in_3_5.png");
    all.save(dir + "/grid_whole.png");
}

QTEST_MAIN(GridFilterTest)
#include "grid_filter_test.moc"
