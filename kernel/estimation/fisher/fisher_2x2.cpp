// Fisher's exact test of a 2 x 2 table; see fisher_exact.h.
#include "kernel/estimation/fisher/fisher_exact.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;

int32_t &cell(int32_t *t, int i, int j) { return t[i * FISHER_STRIDE + j]; }

// ln(x!) as ln gamma(x + 1): exactly 0 for 0! and 1!, missing for a
// missing or too negative argument.
double log_factorial(double x) { return bif_lngamma(x + 1); }

// ln(c! / (a! b!)) of a column whose two cells are top[0] and
// top[FISHER_STRIDE] and whose total is top[2 * FISHER_STRIDE]; a negative
// value is taken as 0.
double fisher_lncol(const int32_t *top)
{
    const double v = log_factorial(top[2 * FISHER_STRIDE]) - log_factorial(top[0]) - log_factorial(top[FISHER_STRIDE]);
    return v < 0 ? 0 : v;
}

double fisher_lnnum(const int32_t *t, double *work)
{
    work[0] = fisher_lncol(t);
    work[1] = fisher_lncol(t + 1);
    return work[0] + work[1];
}

// The tables with the block's margins, one per call: the first fills each
// column from the top with the most its row and column allow; each next
// one moves one unit from cell (0,0) to (1,0) (and back in column 1). -1
// once every table was visited.
int fisher_next_table(int32_t *t, bool start)
{
    const int32_t r0 = cell(t, 0, 2), c0 = cell(t, 2, 0), c1 = cell(t, 2, 1);
    int32_t a;
    if (start) {
        a = std::min(r0, c0);
    } else {
        a = cell(t, 0, 0) - 1;
        if (a < std::max(0, r0 - c1)) return -1;
    }
    cell(t, 0, 0) = a;
    cell(t, 1, 0) = c0 - a;
    cell(t, 0, 1) = r0 - a;
    cell(t, 1, 1) = c1 - (r0 - a);
    return a;
}

double guarded_exp(double x) { return x > 709 ? MISS : x < -709 ? 0 : std::exp(x); }

void line(const char *label, double p)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(label);
    disp_text(" = ");
    disp_kmcl("                ");
    interp.output_level = LEVEL_RESULT;
    disp_text((std::string(dfmt_number("%5.3f", p, 0)) + "\n").c_str());
}

}  // namespace

int fisher_exact_2x2(int32_t *t, double *work)
{
    const int32_t a = cell(t, 0, 0);
    // The margin column: the row totals r0 and r1 with the total N.
    const double D = fisher_lncol(t + 2);
    const double L_obs = fisher_lnnum(t, work);
    const double m = static_cast<double>(cell(t, 2, 0)) * cell(t, 0, 2) / cell(t, 2, 2);
    const int side = m > a ? 1 : m < a ? 2 : 3;
    const double L_cut = L_obs * (1 + 0x1p-47) * (1 + 7.105427357601002e-15);
    double P2 = 0, left = 0, right = 0;
    for (int k = fisher_next_table(t, true); k >= 0; k = fisher_next_table(t, false)) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const double L = fisher_lnnum(t, work);
        if (L > L_cut) continue;
        const double P = guarded_exp(L - D);
        P2 += P;
        if (k <= a) left += P;
        if (k >= a) right += P;
    }
    const double p1 = side == 1 ? left : side == 2 ? right : std::min(left, right);
    legacy_result_set(8, P2);
    ret_set_scalar("p_exact", P2, RESULT_VISIBLE);
    line("           Fisher's exact", P2);
    legacy_result_set(14, p1);
    ret_set_scalar("p1_exact", p1, RESULT_VISIBLE);
    line("   1-sided Fisher's exact", p1);
    return interp.break_flag;
}
