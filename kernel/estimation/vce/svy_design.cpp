// The shared routines of the design-based variances; see svy_design.h.
#include "kernel/estimation/vce/svy_design.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syn_columns.h"

namespace {

constexpr double MISS = 0x1p1023;

}  // namespace

// Touches the lower triangle with its diagonal, six entries for a k of 3. Rows are matsize apart,
// not k.
void symlower_scale(int k, double *M, double x)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j <= i; ++j) M[i * ms + j] *= x;
}

// Reads the fpc of one observation and compares it with the running value, which must be negative
// at the start of each stratum. A nonzero return is an error code, or 1 for a break.
int svy_fpc_get(double *running, int fpc_var, int64_t obs)
{
    const double F = expr_cell_number(fpc_var, obs);
    if (F < 0) {
        err_print("fpc must be >= 0\n");
        return 462;
    }
    const double v = *running;
    // The tolerance is relative for totals and absolute for rates: 1000 against 1000.00005 passes,
    // 0.1 against 0.1001 does not.
    if (v >= 0 && std::fabs(F - v) / std::max(1.0, F) > 1e-7) {
        err_print("fpc for all observations within a stratum must be the same\n");
        return 462;
    }
    *running = F;
    return interp.break_flag ? 1 : 0;
}

// Tells whether an observation has the same value as the group held in st. A negative obs starts
// the state from observation -obs. For values 3, 3, 5 the calls with -1, 2 and 3 return true, true
// and false, and the state then holds 5, ready for the next group.
bool svy_group_value(int var, int64_t obs, svy_group_state *st)
{
    if (obs < 0) {
        const storage_type t = dsa_sys.cur->typ[var - 1];
        st->var = var;
        st->is_strl = t == ST_STRL;
        st->is_str = storage_type_is_str(t);
        xaccum_key_get(st->text, &st->cell, &st->bytes, &st->num, -obs, var, st->is_str, st->is_strl);
        return true;
    }
    if (xaccum_key_differs(st->text, nullptr, st->bytes, st->num, obs, var, st->is_str, st->is_strl) == 0)
        return true;
    xaccum_key_get(st->text, &st->cell, &st->bytes, &st->num, obs, var, st->is_str, st->is_strl);
    return false;
}

void svy_group_release(svy_group_state *st)
{
    // The strL value is read in place in the store: nothing is held.
    st->cell = nullptr;
    st->bytes = nullptr;
}

bool svy_value_present(int var, int64_t obs, bool allow_strings)
{
    // Variable number 0 means the option was not given, which must not drop the observation.
    if (var == 0) return true;
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    if (allow_strings && storage_type_is_str(t)) return dsa_cell_at(s, var, static_cast<uint64_t>(obs))[0] != '\0';
    if (allow_strings && t == ST_STRL) {
        int64_t len = 0;
        bool binary = false;
        // A text value's length leaves its terminating NUL out.
        dsa_str_cell_bytes(s, var, static_cast<uint64_t>(obs), &len, &binary);
        return len > 0;
    }
    return expr_cell_number(var, obs) < MISS;
}

// Replaces t by a * t - z and adds b times its outer product to M. With t a total of 12 over 4
// units, an a of 1/4 and a z of 1, the deviation is 2 and a b of 1 adds 4. The total in t is lost.
void svy_dev_accum(int k, double *t, const double *z, double *M, double a, double b)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < k; ++i) t[i] = a * t[i] - z[i];
    for (int i = 0; i < k; ++i) {
        const double bt = b * t[i];
        double *row = M + i * ms;
        for (int j = 0; j <= i; ++j) row[j] += bt * t[j];
    }
}

void svy_outer_accum(int k, const double *z, double *M, double x)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < k; ++i) {
        const double xz = x * z[i];
        double *row = M + i * ms;
        for (int j = 0; j <= i; ++j) row[j] += xz * z[j];
    }
}

// Gives the sums of svy_outer_accum called once per row, but goes through all rows for a few
// entries of M at a time. Each entry still adds its rows in order, which keeps the rounding the
// same.
void svy_outer_accum_rows(int k, const double *rows, const double *x, int n, double *M)
{
    const int64_t ms = ksettings.matsize;
    std::vector<double> t(static_cast<size_t>(n > 0 ? n : 1));
    for (int i = 0; i < k; ++i) {
        for (int r = 0; r < n; ++r) t[r] = x[r] * rows[static_cast<int64_t>(r) * k + i];
        double *row = M + i * ms;
        // Row i has i + 1 entries: for an i of 5, columns 0 to 3 go as a block and 4 and 5 in the
        // loop after it.
        int j = 0;
        // Four running sums in registers at a time, the rows in order.
        for (; j + 4 <= i + 1; j += 4) {
            double h0 = row[j], h1 = row[j + 1], h2 = row[j + 2], h3 = row[j + 3];
            for (int r = 0; r < n; ++r) {
                const double tr = t[r];
                const double *z = rows + static_cast<int64_t>(r) * k + j;
                h0 += tr * z[0];
                h1 += tr * z[1];
                h2 += tr * z[2];
                h3 += tr * z[3];
            }
            row[j] = h0;
            row[j + 1] = h1;
            row[j + 2] = h2;
            row[j + 3] = h3;
        }
        for (; j <= i; ++j) {
            double h0 = row[j];
            for (int r = 0; r < n; ++r) h0 += t[r] * rows[static_cast<int64_t>(r) * k + j];
            row[j] = h0;
        }
    }
}

// Scales z in place, so the caller's vector is changed and the product counts v times x squared:
// an x of 2 and a v of 3 add 12 for a z of 1.
void svy_outer_accum_scaled(int k, double *z, double *M, double x, double v)
{
    for (int i = 0; i < k; ++i) z[i] *= x;
    svy_outer_accum(k, z, M, v);
}

// Writes the diagonal to d and the rest to the strict upper triangle of M, so one matrix can also
// carry the lower-triangle sums of svy_outer_accum.
void vce_outer_accum(int k, const double *s, double *d, double *M, double w)
{
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < k; ++i) {
        const double ws = w * s[i];
        d[i] += ws * s[i];
        for (int j = 0; j < i; ++j) M[j * ms + i] += ws * s[j];
    }
}

void svy_total_add(int k, double *total, const double *s, double w)
{
    for (int i = 0; i < k; ++i) total[i] += w * s[i];
}

int svy_single_unit(bool stratum_words, const char *unit)
{
    std::string line = stratum_words ? "stratum with only one " : "only one ";
    line += unit;
    line += " detected\n";
    err_print(line);
    return 460;
}

int svy_fpc_total_small()
{
    err_print("fpc must be <= 1 if a rate, or >= no. sampled PSUs per stratum if PSU totals\n");
    return 462;
}

int svy_fpc_factor(double F, double n, int *kind, double *factor)
{
    // A total equal to n is allowed and gives a factor of 0, as does a rate of 1.
    if (F > 1 && F < n) return svy_fpc_total_small();
    const int now = F <= 1 ? 1 : 2;
    // The kind starts at 0 and is fixed by the first call: 1 for rates, 2 for totals. A rate of
    // 0.25 in one stratum and a total of 80 in the next are refused, even if each would be valid
    // alone.
    if (*kind != 0 && *kind != now) return svy_fpc_total_small();
    *kind = now;
    *factor = now == 1 ? 1.0 - F : 1.0 - n / F;
    return 0;
}
