// The threaded data passes of tabulate against the plain observation-order
// arithmetic: frequencies (and their weighted sums) against a hand count
// in observation order, the summary cells against the
// observation-at-a-time collection, bit for bit, at 1 and at 8 processors,
// with pieces and spans small enough that every case crosses many of both.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/estimation/tabulate/tab_pass.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"

namespace {

constexpr int64_t N = 30000;
constexpr double MISS = 0x1p1023;

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

class TabPass : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int64_t saved_span = 0, saved_min = 0;
    int32_t saved_processors = 1;
    std::vector<double> g, h, y, w, aw, iw, v;

    void SetUp() override
    {
        s = test_dataset_start(N);
        ASSERT_NE(s, nullptr);
        for (const char *name : {"g", "h", "y", "w", "aw", "iw", "v"}) ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, name, "%9.0g"), 0);
        uint64_t state = 0x9E3779B97F4A7C15ull;
        auto u = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<double>(state >> 11) * 0x1p-53;
        };
        for (int64_t i = 0; i < N; ++i) {
            double gv = std::floor(u() * 12);
            const double r = u();
            // Values off the direct table (a fraction, a large number) and
            // missing values of two kinds among the small whole numbers.
            if (r < 0.02) gv = 2.5;
            else if (r < 0.03) gv = 1e6;
            else if (r < 0.04) gv = MISS;
            else if (r < 0.045) gv = dsa_missing_k(1);
            // The first zero is -0 (in the first piece), the later ones +0:
            // the representative of a value is its earliest observation.
            if (gv == 0) gv = i < 50 ? -0.0 : 0.0;
            double hv = std::floor(u() * 5);
            if (u() < 0.02) hv = dsa_missing_k(2);
            double yv = 1e9 + 1e6 * (u() - 0.5) + gv;
            if (u() < 0.01) yv = MISS;
            g.push_back(gv);
            h.push_back(hv);
            y.push_back(yv);
            w.push_back(1 + std::floor(u() * 4));
            aw.push_back(u() < 0.01 ? 0 : u() * 3);
            iw.push_back(std::floor(u() * 3));
            // Values over many magnitudes: the rounding errors that the
            // compensation keeps differ with the order of the additions.
            v.push_back((u() - 0.5) * std::exp(u() * 30));
        }
        const std::vector<double> *cols[] = {&g, &h, &y, &w, &aw, &iw, &v};
        for (int k = 0; k < 7; ++k)
            for (int64_t i = 0; i < N; ++i) dsa_put_double(s, k + 1, static_cast<uint64_t>(i + 1), (*cols[k])[static_cast<size_t>(i)]);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        syntax_ctx_reset(&syntax_global);
        saved_span = tab_pass_span;
        saved_min = par_thresholds.MIN_SUMM;
        saved_processors = par.processors;
        tab_pass_span = 7001;
        par_thresholds.MIN_SUMM = 2;
    }
    void TearDown() override
    {
        tab_pass_span = saved_span;
        par_thresholds.MIN_SUMM = saved_min;
        par.processors = saved_processors;
        par_set_processors(saved_processors);
        interp.quiet_level = 0;
        dsa_destroy(s);
    }
    static void processors(int n)
    {
        par.processors = n;
        par_set_processors(n);
    }
    // The elements of a global matrix, row by row.
    static std::vector<double> matrix(const char *name)
    {
        const int32_t saved = matst.matrix_class;
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle m;
        std::vector<double> out;
        if (mat_lookup(name, &m))
            for (int32_t i = 0; i < m.rows; ++i)
                for (int32_t j = 0; j < m.cols; ++j) out.push_back(mat_el(&m, i, j));
        matst.matrix_class = saved;
        return out;
    }
    static std::vector<uint64_t> bits_of(const std::vector<double> &v)
    {
        std::vector<uint64_t> b;
        for (double x : v) b.push_back(bits(x));
        return b;
    }
    int run(const std::string &line)
    {
        interp.quiet_level = 5;
        const int rc = test_run_line(line);
        interp.quiet_level = 0;
        return rc;
    }
};

// The frequencies of g (one-way) or of g by h, as the observation-order loop
// adds them: weights in observation order onto cells ordered by value.
struct hand_table {
    std::map<double, std::map<double, double>> cells;
    std::map<double, double> rows;
    std::map<double, uint64_t> first_bits;   // the row value at its earliest observation
};

TEST_F(TabPass, FrequenciesAreThoseOfTheObservationOrderAtOneAndEightProcessors)
{
    struct frequency_case {
        const char *line;
        const std::vector<double> *weight;
        bool two, keep_missing;
        std::function<bool(int64_t)> in;   // the if condition and in range, by observation (1-based)
    };
    const auto all = [](int64_t) { return true; };
    const frequency_case CASES[] = {
        {"tabulate g, matcell(F) matrow(R)", nullptr, false, false, all},
        {"tabulate g, missing matcell(F) matrow(R)", nullptr, false, true, all},
        {"tabulate g [fw=w], matcell(F) matrow(R)", &w, false, false, all},
        {"tabulate g [iw=aw], missing matcell(F) matrow(R)", &aw, false, true, all},
        {"tabulate g if h > 1 in 77/29000, matcell(F) matrow(R)", nullptr, false, false,
         [&](int64_t o) { return o >= 77 && o <= 29000 && h[static_cast<size_t>(o - 1)] > 1; }},
        {"tabulate g h, matcell(F) matrow(R)", nullptr, true, false, all},
        {"tabulate g h [iw=iw], missing matcell(F) matrow(R)", &iw, true, true, all},
        {"tabulate g h [fw=w] in 5000/26001, missing matcell(F) matrow(R)", &w, true, true,
         [](int64_t o) { return o >= 5000 && o <= 26001; }},
    };
    for (const frequency_case &c : CASES) {
        hand_table t;
        for (int64_t o = 1; o <= N; ++o) {
            const size_t i = static_cast<size_t>(o - 1);
            if (!c.in(o)) continue;
            if (!c.keep_missing && (!(g[i] < MISS) || (c.two && !(h[i] < MISS)))) continue;
            const double wt = c.weight ? (*c.weight)[i] : 1;
            if (!(wt < MISS) || wt == 0) continue;
            t.first_bits.emplace(g[i], bits(g[i]));
            t.cells[g[i]][c.two ? h[i] : 0] += wt;
            t.rows[g[i]] += wt;
        }
        std::vector<double> want_cells, want_rows;
        std::map<double, int> columns;
        for (const auto &r : t.cells)
            for (const auto &e : r.second) columns.emplace(e.first, 0);
        for (const auto &r : t.cells) {
            want_rows.push_back(std::bit_cast<double>(t.first_bits[r.first]));
            if (!c.two) {
                want_cells.push_back(t.rows[r.first]);
                continue;
            }
            for (const auto &col : columns) {
                const auto e = r.second.find(col.first);
                want_cells.push_back(e == r.second.end() ? 0 : e->second);
            }
        }
        for (int p : {1, 8}) {
            processors(p);
            ASSERT_EQ(run(c.line), 0) << c.line;
            EXPECT_EQ(bits_of(matrix("F")), bits_of(want_cells)) << c.line << " at " << p;
            EXPECT_EQ(bits_of(matrix("R")), bits_of(want_rows)) << c.line << " at " << p;
        }
    }
    // The -0 met first stands for its row.
    processors(8);
    ASSERT_EQ(run("tabulate g, matrow(R)"), 0);
    const std::vector<double> rows = matrix("R");
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(std::signbit(rows[0]));
}

// Analytic weights rescale by the total of the rows in the order they were
// first met, and the two-way statistics come from the counts: 1 and 8
// processors agree bit for bit.
TEST_F(TabPass, RescaledAndTwoWayResultsAgreeAtOneAndEightProcessors)
{
    const char *LINES[] = {
        "tabulate g [aw=aw], matcell(F)",
        "tabulate g h [aw=aw], missing matcell(F)",
        "tabulate g h, chi2 lrchi2 V gamma taub matcell(F)",
        "tabulate h g [fw=w] if y < 1e9, chi2 matcell(F)",
    };
    for (const char *line : LINES) {
        std::vector<uint64_t> at[2];
        for (int k = 0; k < 2; ++k) {
            processors(k == 0 ? 1 : 8);
            ASSERT_EQ(run(line), 0) << line;
            ASSERT_EQ(run("matrix S = (r(N), r(r), r(chi2), r(chi2_lr), r(CramersV), r(gamma), r(taub))"), 0) << line;
            at[k] = bits_of(matrix("F"));
            const std::vector<uint64_t> stats = bits_of(matrix("S"));
            at[k].insert(at[k].end(), stats.begin(), stats.end());
        }
        EXPECT_FALSE(at[0].empty()) << line;
        EXPECT_EQ(at[0], at[1]) << line;
    }
}

// The summary cells and the margins of the threaded pass against those of
// the observation-at-a-time passes.
TEST_F(TabPass, SummaryCellsAndMarginsAreThoseOfTheSerialPassesBitForBit)
{
    struct summary_case {
        const char *syntax;   // varlist, weights, if and in as tabulate reads them
        bool two, keep_missing, analytic;
        int sumvar = 3;       // y, or 7 for v
    };
    const summary_case CASES[] = {
        {"g", false, false, true},
        {"g", false, true, true},
        {"g h", true, false, true},
        {"g h in 300/29500", true, true, true},
        {"g [aw=aw] if h < 3", false, false, true},
        {"g h [fw=w]", true, false, false},
        {"g [iw=iw] in 10/28000", false, true, false},
        {"g h", true, false, true, 7},
        {"g [aw=aw]", false, true, true, 7},
    };
    auto cell_bits = [](const summary_cells &sc) {
        std::vector<uint64_t> b{bits(sc.W), static_cast<uint64_t>(sc.n)};
        for (const summary_cell &c : sc.cells)
            for (double x : {c.wx.s, c.wx.c, c.ss.s, c.ss.c, c.w.s, c.w.c, c.rv, c.cv})
                b.push_back(bits(x));
        for (const summary_cell &c : sc.cells) {
            b.push_back(static_cast<uint64_t>(c.count));
            b.push_back(static_cast<uint64_t>(c.obs));
        }
        return b;
    };
    auto stat_bits = [](const summary_stats &st) {
        return std::vector<uint64_t>{bits(st.mean), bits(st.sd), bits(st.freq), bits(st.ss), static_cast<uint64_t>(st.obs)};
    };
    // The total, every row margin and the column margin of every cell's
    // column value, as the two-way table asks for them.
    auto margin_bits = [&](const summary_cells &sc) {
        std::vector<uint64_t> b;
        summary_stats st;
        EXPECT_EQ(sumcell_total(&st, sc), 0);
        b = stat_bits(st);
        if (!sc.col.var) return b;
        for (int i = 0;;) {
            EXPECT_EQ(sumcell_row_margin(&st, sc, i), 0);
            for (uint64_t x : stat_bits(st)) b.push_back(x);
            i = sumcell_next_row(sc, i);
            if (i == 0) break;
        }
        for (const summary_cell &c : sc.cells) {
            EXPECT_EQ(sumcell_col_margin(&st, sc, c.obs), 0);
            for (uint64_t x : stat_bits(st)) b.push_back(x);
        }
        return b;
    };
    for (const summary_case &c : CASES) {
        static std::vector<char> buf;
        const std::string text = c.syntax;
        buf.assign(text.begin(), text.end());
        buf.push_back('\0');
        parse_ctx_point(&interp.parse, buf.data());
        syntax_ctx *ctx = &syntax_global;
        syntax_ctx_reset(ctx);
        ctx->varlist_setting = SYNTAX_REQUIRED;
        ctx->weight_setting = SYNTAX_ALLOWED;
        ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
        ASSERT_EQ(syntax_parse(&interp.parse, ctx), 0) << c.syntax;
        auto make = [&] {
            summary_cells sc;
            sc.sumvar = c.sumvar;
            sc.row.var = 1;
            sc.col.var = c.two ? 2 : 0;
            sc.keep_missing = c.keep_missing;
            sc.weights = ctx->has_weight;
            sc.analytic = c.analytic;
            return sc;
        };
        summary_cells serial = make();
        processors(1);
        ASSERT_EQ(sumcell_collect_serial(&serial), 0) << c.syntax;
        ASSERT_TRUE(serial.pass_cell.empty());
        ASSERT_GT(serial.cells.size(), 3u) << c.syntax;
        const std::vector<uint64_t> want = cell_bits(serial), want_margins = margin_bits(serial);
        for (int p : {1, 8}) {
            processors(p);
            summary_cells sc = make();
            ASSERT_EQ(sumcell_collect(&sc), 0) << c.syntax;
            EXPECT_FALSE(sc.pass_cell.empty()) << c.syntax << ": the threaded pass was not taken";
            EXPECT_EQ(cell_bits(sc), want) << c.syntax << " at " << p;
            EXPECT_EQ(margin_bits(sc), want_margins) << c.syntax << " at " << p;
        }
    }
}

}  // namespace
