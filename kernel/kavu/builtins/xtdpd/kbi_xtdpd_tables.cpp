// The bookkeeping tables of dynamic-panel GMM: _xtdpd_getpinfoi() (where
// each panel's observations lie and which are usable, and the time since
// the first usable one stored into a dataset variable),
// _xtdpd_mkzlev_infoi() (where each panel's level rows lie) and
// _xtdpd_update_tinfoi() (how many lagged values each period may use as
// instruments). Panels are runs of dataset observations given by the
// caller's table; every position is checked against the matrices and the
// dataset before anything is written.
#include <algorithm>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/xtdpd/xtdpd_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// Observations of the current dataset (0 without one).
uint64_t xtd_nobs() { return dsa_sys.cur ? dsa_nobs(dsa_sys.cur) : 0; }

// A panel's first and last observations (columns 0 and 1 of row i of a
// panel table), checked against the rows of D and the dataset: 3300 when
// either lies outside, unless the panel is empty (last before first).
int xtd_panel_span(const KavuValue *t, int64_t i, int64_t d_rows, bool in_dataset, int64_t *first, int64_t *last)
{
    *first = xtd_whole(xtd_at(t, i, 0));
    *last = xtd_whole(xtd_at(t, i, 1));
    if (*last < *first) return 0;
    const int64_t limit = in_dataset ? std::min<int64_t>(d_rows, static_cast<int64_t>(xtd_nobs())) : d_rows;
    return *first >= 1 && *last <= limit ? 0 : 3300;
}

// The numeric cell of variable v (1-based) at observation o (1-based),
// missing values decoded; "." for a string variable.
double xtd_cell(int v, int64_t o)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[v - 1];
    if (!storage_type_is_numeric(t)) return MATH_MISSING;
    return dsa_cell_number(t, dsa_cell_at(s, v, static_cast<uint64_t>(o)));
}

void kbi_xtdpd_getpinfoi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_getpinfoi()";
    if (int rc = xtd_distinct_results(n, 4, {1, 3})) return kbi_fail(rc);
    KavuValue *P = kv_arg(n, 1), *D = kv_arg(n, 2), *L = kv_arg(n, 3), *V = kv_arg(n, 4);
    for (KavuValue *m : {P, D, L})
        if (int rc = xtd_need_matrix(m)) return kbi_fail(rc);
    if (int rc = xtd_need_scalar(V)) return kbi_fail(rc);
    // Every position is checked before any cell or table entry is written.
    const int64_t var = xtd_whole(xtd_el(V, 0));
    const uint32_t K = dsa_sys.cur ? dsa_sys.cur->K : 0;
    if (var < 1 || var > static_cast<int64_t>(K)) return kbi_fail(3300);
    if (P->cols < 7 || D->cols < 4 || L->rows < P->rows) return kbi_fail(3200);
    for (int64_t i = 0; i < P->rows; ++i) {
        int64_t first, last;
        if (int rc = xtd_panel_span(P, i, D->rows, true, &first, &last)) return kbi_fail(rc);
        int64_t usable = 0;
        for (int64_t r = first; r <= last; ++r)
            if (xtd_at(D, r - 1, 2) > 0) ++usable;
        if (usable > L->cols) return kbi_fail(3200);
    }
    dsa_store *store = dsa_sys.cur;
    int64_t S = 0;
    for (int64_t i = 0; i < P->rows; ++i) {
        if (kbi_break_pending()) return;
        int64_t first, last;
        xtd_panel_span(P, i, D->rows, true, &first, &last);
        int64_t usable = 0;
        double t0 = MATH_MISSING;
        for (int64_t r = first; r <= last; ++r) {
            if (!(xtd_at(D, r - 1, 2) > 0)) continue;
            if (usable == 0) {
                xtd_ref(P, i, 2) = static_cast<double>(r);
                t0 = xtd_at(D, r - 1, 1);
                xtd_ref(P, i, 3) = t0;
            }
            xtd_ref(L, i, usable) = 1 + xtd_at(D, r - 1, 3);
            ++usable;
        }
        xtd_ref(P, i, 5) = static_cast<double>(S + 1);
        S += usable;
        xtd_ref(P, i, 6) = static_cast<double>(S);
        xtd_ref(P, i, 4) = static_cast<double>(usable);
        // The time since the first usable observation; missing for a panel
        // without one and where either time is missing.
        for (int64_t r = first; r <= last; ++r) {
            const double t = xtd_at(D, r - 1, 1);
            const double x = usable == 0 || kbi_missing(t) || kbi_missing(t0) ? MATH_MISSING : t - t0;
            kv_cell_put_number(store, static_cast<int>(var), static_cast<uint64_t>(r), x);
        }
    }
    kbi_return_empty(n);
}

void kbi_xtdpd_mkzlev_infoi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_mkzlev_infoi()";
    if (int rc = xtd_distinct_results(n, 2, {1})) return kbi_fail(rc);
    KavuValue *Z = kv_arg(n, 1), *D = kv_arg(n, 2);
    for (KavuValue *m : {Z, D})
        if (int rc = xtd_need_matrix(m)) return kbi_fail(rc);
    if (Z->cols < 5 || D->cols < 3) return kbi_fail(3200);
    for (int64_t i = 0; i < Z->rows; ++i) {
        int64_t first, last;
        if (int rc = xtd_panel_span(Z, i, D->rows, false, &first, &last)) return kbi_fail(rc);
    }
    int64_t c = 1;
    for (int64_t i = 0; i < Z->rows; ++i) {
        if (kbi_break_pending()) return;
        int64_t first, last;
        xtd_panel_span(Z, i, D->rows, false, &first, &last);
        int64_t count = 0;
        for (int64_t r = first; r <= last; ++r)
            if (xtd_at(D, r - 1, 2) == 1) ++count;
        xtd_ref(Z, i, 2) = static_cast<double>(c);
        xtd_ref(Z, i, 4) = static_cast<double>(count);
        xtd_ref(Z, i, 3) = static_cast<double>(c + count - 1);
        c += count;
    }
    kbi_return_empty(n);
}

void kbi_xtdpd_update_tinfoi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_update_tinfoi()";
    if (int rc = xtd_distinct_results(n, 7, {7})) return kbi_fail(rc);
    for (int k = 1; k <= 7; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    }
    for (int k = 2; k <= 6; ++k)
        if (int rc = kbi_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    if (int rc = kbi_need_string(kv_arg(n, 6))) return kbi_fail(rc);
    for (int k : {2, 3, 4, 1, 5, 7})
        if (int rc = kbi_need_real(kv_arg(n, k))) return kbi_fail(rc);
    const KavuValue *P = kv_arg(n, 1);
    KavuValue *T = kv_arg(n, 7);
    const double a = xtd_el(kv_arg(n, 2), 0), b = xtd_el(kv_arg(n, 3), 0);
    const int64_t k = xtd_arg_whole(n, 4), periods = xtd_arg_whole(n, 5);
    const void *name = static_cast<void *const *>(kv_arg(n, 6)->data)[0];
    const std::string var_name(kv_str_bytes(name), static_cast<size_t>(kv_str_len(name)));
    const int var = varname_find_checked(var_name.c_str(), true);
    if (var <= 0) return kbi_fail(3500);
    // The table must hold every period row, the totals row and variable
    // k's three columns; the panels must lie in the dataset.
    if (k < 1 || periods < 0) return kbi_fail(3300);
    if (T->rows < periods + 1 || T->cols < 3 * k + 1 || P->cols < 2) return kbi_fail(3200);
    for (int64_t j = 0; j < P->rows; ++j) {
        int64_t first, last;
        if (int rc = xtd_panel_span(P, j, static_cast<int64_t>(xtd_nobs()), true, &first, &last))
            return kbi_fail(rc);
    }
    double total = 0;
    for (int64_t p = 0; p < periods; ++p) {
        const double t = xtd_at(T, p, 0);
        int64_t widest = 0;
        for (int64_t j = 0; j < P->rows; ++j) {
            if (kbi_break_pending()) return;
            int64_t first, last;
            xtd_panel_span(P, j, static_cast<int64_t>(xtd_nobs()), true, &first, &last);
            int64_t count = 0;
            for (int64_t o = first; o <= last; ++o) {
                const double x = xtd_cell(var, o);
                if (!kbi_missing(x) && t - b <= x && x <= t - a) ++count;
            }
            widest = std::max(widest, count);
        }
        const double A = static_cast<double>(widest);
        xtd_ref(T, p, 3 * k - 2) = A;
        xtd_ref(T, p, 3 * k - 1) = a;
        xtd_ref(T, p, 3 * k) = A + a - 1;
        total += A;
    }
    xtd_ref(T, periods, 3 * k - 2) = total;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_xtdpd_tables[] = {
    {"_xtdpd_getpinfoi", kbi_xtdpd_getpinfoi, 4, 4},
    {"_xtdpd_mkzlev_infoi", kbi_xtdpd_mkzlev_infoi, 2, 2},
    {"_xtdpd_update_tinfoi", kbi_xtdpd_update_tinfoi, 7, 7},
    {nullptr, nullptr},
};
