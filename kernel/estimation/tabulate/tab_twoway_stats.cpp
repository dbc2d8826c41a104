// The two-way statistics: Pearson and likelihood-ratio chi2, Cramer's V,
// gamma and Kendall's tau-b with their asymptotic standard errors, and
// Fisher's exact test; see tab_twoway.h.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/fisher/fisher_exact.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/tabulate/tab_twoway.h"
#include "kernel/estimation/tabulate/tab_text.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

using namespace tab_text;

// Computes the statistics of a finished frequency table, stores them as r() and numbered legacy
// results, and prints an aligned line for them. Control comes in twice: tab2_exact_rc runs the
// exact test of tables larger than 2 x 2, and tab2_statistics later takes its code and p-value as
// arguments and reports them after the other measures. Both drop empty rows and columns under
// subpop, so they judge the same table. A value that cannot be computed is MISS, and the printing
// leaves out a missing p-value or standard error.
constexpr double MISS = 0x1p1023;
constexpr double INT32_LIMIT = 2147483647.0;

// NaN and infinity fail isfinite and MISS fails the second test, so after clean a plain x < MISS
// is enough to recognise a usable value.
bool usable(double x) { return std::isfinite(x) && x < MISS; }
double clean(double x) { return usable(x) ? x : MISS; }

std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }

// "name(df) = value   Pr = p", the label ending in column 25.
int tab2_stat_line(const char *name, int df, double value, double p)
{
    // Name and df are padded to 23 characters and the parentheses make 25. "Pearson chi2" with df
    // 4 is 12 + 1, so 10 blanks go in front; "likelihood-ratio chi2" with a three-digit df is 24,
    // so the line runs one column over.
    const std::string dft = std::to_string(df);
    text(std::string(static_cast<size_t>(std::max<int>(0, 23 - static_cast<int>(std::strlen(name) + dft.size()))), ' ') + name + "(");
    result(dft);
    text(") = ");
    result(num("%8.4f", value));
    if (p < MISS) {
        text("   Pr = ");
        result(num("%5.3f", p));
    }
    return disp_kmcl_at(LEVEL_TEXT, "\n");
}

// A measure line: the label ending in column 25, the value and its ASE.
int measure_line(const char *label, double value, bool with_ase, double ase)
{
    // The label comes already padded, because markup such as {c e'} is longer in bytes than on the
    // screen.
    disp_kmcl_at(LEVEL_TEXT, label);
    text(" = ");
    result(num("%8.4f", value));
    if (with_ase && ase < MISS) {
        text("  ASE = ");
        result(num("%5.3f", ase));
    }
    return disp_kmcl_at(LEVEL_TEXT, "\n");
}

int tab2_exact_too_big()
{
    err_report(134);
    err_print_kmcl("{p 0 4 2}\nThere are too many values in this table\nto compute the exact statistic in finite time.\n{p_end}\n");
    return 134;
}

// The integer block of the exact tests: cells, margins, total.
std::vector<int32_t> int_block(const tab2_counts &t)
{
    // The margins sit right behind the cells: a 2 x 3 table has its row totals in column 3, its
    // column totals in row 2 and the grand total where these meet. The casts cut off fractions and
    // need values within int32_t, so callers compare the total with INT32_LIMIT first.
    std::vector<int32_t> b(static_cast<size_t>(FISHER_STRIDE) * FISHER_STRIDE, 0);
    const int32_t rr = std::min<int32_t>(t.r, FISHER_MAX_DIM), cc = std::min<int32_t>(t.c, FISHER_MAX_DIM);
    for (int32_t i = 0; i < rr; ++i) {
        for (int32_t j = 0; j < cc; ++j)
            b[static_cast<size_t>(i) * FISHER_STRIDE + j] = static_cast<int32_t>(t.n[static_cast<size_t>(i) * t.c + j]);
        b[static_cast<size_t>(i) * FISHER_STRIDE + cc] = static_cast<int32_t>(t.row_total[static_cast<size_t>(i)]);
    }
    for (int32_t j = 0; j < cc; ++j)
        b[static_cast<size_t>(rr) * FISHER_STRIDE + j] = static_cast<int32_t>(t.col_total[static_cast<size_t>(j)]);
    b[static_cast<size_t>(rr) * FISHER_STRIDE + cc] = static_cast<int32_t>(t.total);
    return b;
}

}  // namespace

void tab2_drop_empty(tab2_counts *t)
{
    std::vector<int32_t> keep_r, keep_c;
    for (int32_t i = 0; i < t->r; ++i)
        if (t->row_total[static_cast<size_t>(i)] != 0) keep_r.push_back(i);
    for (int32_t j = 0; j < t->c; ++j) {
        bool empty = true;
        for (int32_t i : keep_r) empty = empty && t->n[static_cast<size_t>(i) * t->c + j] == 0;
        if (!empty || keep_r.size() < 2) keep_c.push_back(j);
    }
    // Built apart and moved in at the end, since the copying still reads the old cells with the
    // old stride t->c. With row totals 5, 0, 3, keep_r is {0, 2} and new row 1 comes from old row
    // 2.
    tab2_counts d;
    d.r = static_cast<int32_t>(keep_r.size());
    d.c = static_cast<int32_t>(keep_c.size());
    d.total = t->total;
    d.n.resize(static_cast<size_t>(d.r) * d.c);
    d.row_total.resize(static_cast<size_t>(d.r));
    d.col_total.resize(static_cast<size_t>(d.c));
    for (int32_t a = 0; a < d.r; ++a) {
        d.row_total[static_cast<size_t>(a)] = t->row_total[static_cast<size_t>(keep_r[static_cast<size_t>(a)])];
        for (int32_t b = 0; b < d.c; ++b)
            d.n[static_cast<size_t>(a) * d.c + b] = t->n[static_cast<size_t>(keep_r[static_cast<size_t>(a)]) * t->c + keep_c[static_cast<size_t>(b)]];
    }
    for (int32_t b = 0; b < d.c; ++b) {
        double s = 0;
        for (int32_t a = 0; a < d.r; ++a) s += d.n[static_cast<size_t>(a) * d.c + b];
        d.col_total[static_cast<size_t>(b)] = s;
    }
    *t = std::move(d);
}

double tab2_chi2_stat(int kind, const tab2_counts &t)
{
    if (t.total == 0) return MISS;
    double s = 0;
    for (int32_t i = 0; i < t.r; ++i)
        for (int32_t j = 0; j < t.c; ++j) {
            const double n = t.n[static_cast<size_t>(i) * t.c + j];
            // An e of 0 means an empty row or column and makes Pearson's chi2 missing. For the
            // table 10, 0 / 0, 10 every e is 5, every term 25 / 5 = 5 and the sum 20.
            const double e = t.row_total[static_cast<size_t>(i)] * t.col_total[static_cast<size_t>(j)] / t.total;
            if (kind == 0) {
                if (e == 0) return MISS;
                s += (n - e) * (n - e) / e;
            } else if (n != 0) {
                // Empty cells are skipped, since n * log(n / e) tends to 0 as n does. Written as
                // !(q > 0), the next test also catches a NaN.
                const double q = n / e;
                if (!(q > 0) || !usable(q)) return MISS;
                s += n * std::log(q);
            }
        }
    return clean(kind == 0 ? s : 2 * s);
}

double tab2_cramers_v_value(const tab2_counts &t)
{
    // A 2 x 2 table gets the signed form: 10, 0 / 0, 10 gives 100 / 100 = 1, and -1 with its
    // columns swapped. Other sizes never give a negative value.
    if (t.r == 2 && t.c == 2) {
        const double a = t.n[0], b = t.n[1], c = t.n[2], d = t.n[3];
        const double den = std::sqrt(t.row_total[0] * t.row_total[1] * t.col_total[0] * t.col_total[1]);
        return den == 0 ? MISS : clean((a * d - b * c) / den);
    }
    const double x2 = tab2_chi2_stat(0, t);
    if (!(x2 < MISS) || t.total == 0) return MISS;
    // With a single row or column the divisor is 0, and clean turns the resulting NaN or infinity
    // into MISS.
    return clean(std::sqrt(x2 / t.total / (std::min(t.r, t.c) - 1)));
}

tab2_ordinal tab2_ordinal_measures(const tab2_counts &t)
{
    const int32_t r = t.r, c = t.c;
    // S(i, j): the frequencies of the rows before i and the columns before
    // j, so that every pair count is a few look-ups.
    std::vector<double> S(static_cast<size_t>(r + 1) * (c + 1), 0.0);
    auto s = [&](int32_t i, int32_t j) -> double & { return S[static_cast<size_t>(i) * (c + 1) + j]; };
    // Row 0 and column 0 of S stay 0, so the edges need no special case; s(i, j) is taken off
    // because both neighbours contain it.
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) s(i + 1, j + 1) = s(i, j + 1) + s(i + 1, j) - s(i, j) + t.n[static_cast<size_t>(i) * c + j];
    const double N = s(r, c);
    std::vector<double> A(static_cast<size_t>(r) * c), D(static_cast<size_t>(r) * c);
    tab2_ordinal m;
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) {
            // The four blocks leave out the cell's own row and column, so tied pairs count in
            // neither sum. In the table 3, 1 / 2, 4, P = 3 * 4 + 4 * 3 = 24 and Q = 1 * 2 + 2 * 1
            // = 4, so gamma is 20 / 28 = 0.714.
            const double above_left = s(i, j);
            const double above_right = s(i, c) - s(i, j + 1);
            const double below_left = s(r, j) - s(i + 1, j);
            const double below_right = N - s(i + 1, c) - s(r, j + 1) + s(i + 1, j + 1);
            const size_t k = static_cast<size_t>(i) * c + j;
            A[k] = below_right + above_left;
            D[k] = below_left + above_right;
            m.P += t.n[k] * A[k];
            m.Q += t.n[k] * D[k];
        }
    const double P = m.P, Q = m.Q;
    // A second pass is needed because each cell's term uses the complete P and Q.
    double Sg = 0;
    for (size_t k = 0; k < A.size(); ++k) {
        const double e = Q * A[k] - P * D[k];
        Sg += t.n[k] * e * e;
    }
    m.gamma = P + Q == 0 ? MISS : clean((P - Q) / (P + Q));
    m.ase_gamma = P + Q == 0 ? MISS : clean(4 * std::sqrt(Sg) / ((P + Q) * (P + Q)));
    double sr = 0, sc = 0;
    for (double v : t.row_total) sr += v * v;
    for (double v : t.col_total) sc += v * v;
    // wr and wc are twice the numbers of pairs not tied on rows and on columns, and one of them is
    // 0 when all frequencies lie in one row or column. For 3, 1 / 2, 4 they are 100 - 52 = 48 and
    // 100 - 50 = 50, so tau-b is 20 / sqrt(2400) = 0.408.
    const double wr = N * N - sr, wc = N * N - sc, w = std::sqrt(wr * wc);
    if (w == 0 || !usable(w)) {
        m.taub = m.ase_taub = MISS;
        return m;
    }
    const double tau = (P - Q) / w;
    double T = 0;
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) {
            const size_t k = static_cast<size_t>(i) * c + j;
            const double e = 2 * w * (A[k] - D[k]) + tau * (t.row_total[static_cast<size_t>(i)] * wc + t.col_total[static_cast<size_t>(j)] * wr);
            T += t.n[k] * e * e;
        }
    // One large sum is taken from another, so rounding can leave T just below 0; the error is then
    // MISS instead of the root of a negative number. For 10, 0 / 0, 10 both sides are 1.28e9 and
    // the error is 0.
    T -= N * N * N * tau * tau * (wr + wc) * (wr + wc);
    m.taub = clean(tau);
    m.ase_taub = T < 0 ? MISS : clean(std::sqrt(T) / (w * w));
    return m;
}

int tab2_exact_rc(const tab2_counts &t, const tab2_opts &o, double *p)
{
    *p = MISS;
    if (t.total > INT32_LIMIT) return tab2_exact_too_big();
    tab2_counts e = t;
    if (o.subpop) tab2_drop_empty(&e);
    // A 2 x 2 table leaves with code 0 and *p still missing; tab2_statistics runs the test for
    // that size itself.
    if (e.r < 2 || e.c < 2 || (e.r == 2 && e.c == 2)) return 0;
    if (std::max(e.r, e.c) > FISHER_MAX_DIM) {
        // The dimension check of the test, made before a block is filled.
        std::vector<int32_t> none(static_cast<size_t>(FISHER_STRIDE) * FISHER_STRIDE, 0);
        return fisher_exact_setup(none.data(), e.r, e.c, o.exact, o.nolog != 0);
    }
    std::vector<int32_t> block = int_block(e);
    const int rc = fisher_exact_setup(block.data(), e.r, e.c, o.exact, o.nolog != 0);
    // The p-value is picked up from legacy result 8, so it has to be read before anything else
    // writes that slot.
    if (rc == 0) *p = legacy_result(8);
    return rc;
}

int tab2_statistics(tab2_counts t, const tab2_opts &o, int exact_rc, double exact_p)
{
    if (t.r < 2 || t.c < 2 || !o.any_stat) return 0;
    if (o.subpop) {
        tab2_drop_empty(&t);
        if (t.r < 2 || t.c < 2) return interp.break_flag ? 1 : 0;
    }
    if (disp_kmcl_at(LEVEL_TEXT, "\n")) return 1;
    // Taken after the dropping: a 3 x 4 table reduced to 3 x 3 has 4 degrees of freedom, not 6.
    const int df = (t.r - 1) * (t.c - 1);
    auto tail = [&](double x) {
        // A missing statistic has a missing p-value, while a tail that comes back missing for a
        // usable statistic is reported as 0.
        if (!(x < MISS)) return MISS;
        const double q = bif_chi2tail(x, df);
        return q < MISS ? q : 0.0;
    };
    if (o.chi2) {
        const double x = tab2_chi2_stat(0, t), p = tail(x);
        ret_set_scalar("chi2", x, RESULT_VISIBLE);
        ret_set_scalar("p", p, RESULT_VISIBLE);
        legacy_result_set(4, x);
        legacy_result_set(5, p);
        tab2_stat_line("Pearson chi2", df, x, p);
    }
    if (o.lrchi2) {
        const double x = tab2_chi2_stat(1, t), p = tail(x);
        ret_set_scalar("chi2_lr", x, RESULT_VISIBLE);
        ret_set_scalar("p_lr", p, RESULT_VISIBLE);
        legacy_result_set(6, x);
        legacy_result_set(7, p);
        tab2_stat_line("likelihood-ratio chi2", df, x, p);
    }
    if (o.V) {
        const double v = tab2_cramers_v_value(t);
        ret_set_scalar("CramersV", v, RESULT_VISIBLE);
        legacy_result_set(9, v);
        measure_line("               Cram{c e'}r's V", v, false, MISS);
    }
    if (o.gamma || o.taub) {
        const tab2_ordinal m = tab2_ordinal_measures(t);
        if (o.gamma) {
            ret_set_scalar("gamma", m.gamma, RESULT_VISIBLE);
            ret_set_scalar("ase_gam", m.ase_gamma, RESULT_VISIBLE);
            legacy_result_set(10, m.gamma);
            legacy_result_set(11, m.ase_gamma);
            measure_line("                    gamma", m.gamma, true, m.ase_gamma);
        }
        if (o.taub) {
            ret_set_scalar("taub", m.taub, RESULT_VISIBLE);
            ret_set_scalar("ase_taub", m.ase_taub, RESULT_VISIBLE);
            legacy_result_set(12, m.taub);
            legacy_result_set(13, m.ase_taub);
            measure_line("          Kendall's tau-b", m.taub, true, m.ase_taub);
        }
    }
    int rc = 0;
    if (o.exact) {
        // For this size exact_rc and exact_p are not looked at.
        if (t.r == 2 && t.c == 2) {
            if (t.total > INT32_LIMIT) {
                rc = tab2_exact_too_big();
            } else {
                std::vector<int32_t> block = int_block(t);
                double work[2];
                rc = fisher_exact_2x2(block.data(), work);
            }
        } else if (exact_rc) {
            // The message is already out, so only the code is passed on, with no line and no
            // r(p_exact).
            rc = exact_rc;
        } else {
            ret_set_scalar("p_exact", exact_p, RESULT_VISIBLE);
            legacy_result_set(8, exact_p);
            disp_kmcl_at(LEVEL_TEXT, "           Fisher's exact");
            // The 16 blanks stand for the 8 columns of a chi2 value and the 8 of "   Pr = ", so
            // this p-value lines up with those above.
            text(" = " + std::string(16, ' '));
            result(num("%5.3f", exact_p));
            disp_kmcl_at(LEVEL_TEXT, "\n");
        }
    }
    // A break outranks the code of the exact test.
    return interp.break_flag ? 1 : rc;
}
