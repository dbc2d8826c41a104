// _xtdpd_mkzi(): the block-diagonal GMM instrument matrix of dynamic-panel
// estimation. Each usable observation (panels stacked in order) gets one
// row; for every instrument variable and period a block of columns holds
// the lagged values the period table allows, the farthest lag first. Lags
// count rows of the data matrix: a lag that reaches before its first row,
// into another panel or onto a missing value is 0.
#include "kernel/kavu/builtins/xtdpd/xtdpd_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t XTD_LEVEL_ERROR = 3;

// The panel identifier compared as a whole number.
int64_t xtd_panel_id(double x) { return xtd_whole(x); }

void kbi_xtdpd_mkzi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_mkzi()";
    if (int rc = xtd_distinct_results(n, 7, {7})) return kbi_fail(rc);
    for (int k = 7; k >= 1; --k)
        if (int rc = xtd_need_matrix(kv_arg(n, k))) return kbi_fail(rc);
    for (int k : {6, 2, 1})
        if (int rc = kbi_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    const KavuValue *D = kv_arg(n, 3), *P = kv_arg(n, 4), *T = kv_arg(n, 5);
    KavuValue *Z = kv_arg(n, 7);
    const int64_t K = xtd_arg_whole(n, 6);
    if (K < 0) return kbi_fail(3300);
    // The shapes every read below relies on (the data, panel and period
    // tables' columns); positions found while filling are checked as they
    // come, so that Z keeps what was written before a fault.
    if (D->cols < K + 3 || P->cols < 7 || T->rows < 1 || T->cols < 3 * K + 1) return kbi_fail(3200);
    const int64_t last_period = T->rows - 2;   // the last row holds the totals
    int64_t m = 0;                              // first row of Z of the panel, 0-based
    for (int64_t i = 0; i < P->rows; ++i) {
        if (kbi_break_pending()) return;
        const int64_t u = xtd_whole(xtd_at(P, i, 4)), v = xtd_whole(xtd_at(P, i, 2));
        if (u > 0 && (P->cols < 7 + u || v < 1 || v + u - 1 > D->rows || m + u > Z->rows)) return kbi_fail(3200);
        int64_t C = 1, B = 0;
        for (int64_t k = 1; k <= K; ++k) {
            if (C <= B) C = B + 1;
            int64_t s = 0, row = m;
            for (int64_t l = 0; l < u; ++l, ++row) {
                const double F = xtd_at(P, i, 7 + l) - 1;
                int64_t r = v + l;   // 1-based row of D
                if (xtd_at(D, r - 1, 2) > F) {
                    disp_text("Data structure violation\n");
                    disp_text("Contact Korva technical support\n");
                    return kbi_fail(3999);
                }
                while (xtd_at(D, r - 1, 2) < F) {
                    if (++r > D->rows) return kbi_fail(3200);
                }
                // The observation's period row; skipped periods move the
                // column cursor over their blocks.
                int64_t p = l + s;
                bool found = false;
                while (p <= last_period) {
                    const double tp = xtd_at(T, p, 0);
                    if (tp == F) {
                        found = true;
                        break;
                    }
                    if (tp > F) break;
                    ++s;
                    C += xtd_whole(xtd_at(T, p, 3 * k - 2));
                    p = l + s;
                }
                if (!found) {
                    // The period passed (or lies beyond the table): the
                    // observation's entries are left as they are.
                    disp_text_at(XTD_LEVEL_ERROR, "per_ab < tinfo_ti_1\n");
                    continue;
                }
                const int64_t a = xtd_whole(xtd_at(T, p, 3 * k - 1)), b = xtd_whole(xtd_at(T, p, 3 * k));
                if (b >= a && (C < 1 || C + (b - a) > Z->cols)) return kbi_fail(3200);
                const int64_t id = xtd_panel_id(xtd_at(D, r - 1, 0));
                for (int64_t L = b; L >= a; --L, ++C) {
                    double x = 0;
                    const int64_t q = r - L;
                    if (q >= 1 && q <= D->rows && xtd_panel_id(xtd_at(D, q - 1, 0)) == id) {
                        const double y = xtd_at(D, q - 1, k + 2);
                        if (!kbi_missing(y)) x = y;
                    }
                    xtd_ref(Z, row, C - 1) = x;
                }
            }
            B += xtd_whole(xtd_at(T, T->rows - 1, 3 * k - 2));
        }
        if (u > 0) m += u;
    }
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_xtdpd_instruments[] = {
    {"_xtdpd_mkzi", kbi_xtdpd_mkzi, 7, 7},
    {nullptr, nullptr},
};
