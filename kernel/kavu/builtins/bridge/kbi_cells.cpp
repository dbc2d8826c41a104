// Single cells of the dataset from Kavu: _kr_data(), _kr_sdata(),
// _kr_store(), _kr_sstore() and _kr_strlpart(); and variable numbers by
// name, kr_varindex() and _kr_varindex(); the counts kr_nvar() and
// kr_nobs(). Positions outside the dataset read as missing (or empty) and
// store nothing, silently.
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_view.h"

namespace {

// Gives Kavu code access to single cells, variable numbers and counts of the current dataset,
// dsa_sys.cur. A cell builtin checks its arguments, lets cell_of turn the two Kavu numbers into a
// variable and an observation, and then reads or writes through the data store's helpers. Argument
// errors go to kbi_fail, whereas a position outside the dataset is no error: reads keep their
// preset default, which for numbers is MISSING, and stores do nothing. Name lookups share one
// worker with a loud and a quiet form. The table at the end ties the Kavu names to the functions
// and their argument counts.
constexpr double MISSING = 0x1p1023;

// Checks of a cell position: values, no views, 1 x 1, real; j before i
// within each check.
int position_checks(const KavuValue *i, const KavuValue *j)
{
    // Each check covers both arguments before the next one starts, which decides the error
    // reported: with a string j and a 2 x 2 i, the shape of i is reported and not the type of j.
    // Once all have passed, cell_of may read one double from each.
    for (auto check : {kbi_need_value, kbi_need_array, kbi_need_scalar, kbi_need_real}) {
        if (int rc = check(j)) return rc;
        if (int rc = check(i)) return rc;
    }
    return 0;
}

// The 1-based cell (var, obs) named by i and j; false outside the dataset.
bool cell_of(const KavuValue *i, const KavuValue *j, int *var, uint64_t *obs)
{
    const dsa_store *s = dsa_sys.cur;
    const double x = *static_cast<const double *>(i->data);
    const double y = *static_cast<const double *>(j->data);
    // The comparisons are negated so that a NaN fails them too. Limits are tested before the
    // fraction is dropped: with 10 observations 2.7 means observation 2, but 10.5 is refused. A
    // missing value, being huge, fails the upper limit. i is the observation and j the variable,
    // and on false the outputs stay unset.
    if (!s || !(y >= 1) || !(x >= 1) || !(y <= static_cast<double>(s->K)) ||
        !(x <= static_cast<double>(dsa_nobs(s))))
        return false;
    *var = static_cast<int>(y);
    *obs = static_cast<uint64_t>(x);
    return true;
}

void kbi_data_cell(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_data()";
    const KavuValue *i = kv_arg(n, 1), *j = kv_arg(n, 2);
    if (int rc = position_checks(i, j)) return kbi_fail(rc);
    int var;
    uint64_t obs;
    double x = MISSING;
    if (cell_of(i, j, &var, &obs)) {
        const dsa_store *s = dsa_sys.cur;
        x = kbi_cell_number(s, var, obs);
    }
    kbi_return_real(n, x);
}

void kbi_sdata_cell(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_sdata()";
    const KavuValue *i = kv_arg(n, 1), *j = kv_arg(n, 2);
    if (int rc = position_checks(i, j)) return kbi_fail(rc);
    int var;
    uint64_t obs;
    std::string text;
    if (cell_of(i, j, &var, &obs)) text = kbi_cell_text(dsa_sys.cur, var, obs);
    kbi_return_text(n, text.data(), text.size());
}

// The checks of the storing forms over all three arguments, in order;
// s_string asks for a string third argument, else a real one.
int store_checks(int32_t n, bool s_string)
{
    const KavuValue *a[3] = {kv_arg(n, 1), kv_arg(n, 2), kv_arg(n, 3)};
    // Every argument passes one check before the next check begins, here in the order 1, 2, 3. The
    // element types come last, so a third argument of the wrong shape is reported before a first
    // one of the wrong type.
    for (auto check : {kbi_need_value, kbi_need_array, kbi_need_scalar})
        for (const KavuValue *v : a)
            if (int rc = check(v)) return rc;
    if (int rc = kbi_need_real(a[0])) return rc;
    if (int rc = kbi_need_real(a[1])) return rc;
    return s_string ? kbi_need_string(a[2]) : kbi_need_real(a[2]);
}

void kbi_store_cell(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_store()";
    if (int rc = store_checks(n, false)) return kbi_fail(rc);
    int var;
    uint64_t obs;
    // The value goes in as a double, and the builtin returns its empty result whether or not the
    // cell exists.
    if (cell_of(kv_arg(n, 1), kv_arg(n, 2), &var, &obs))
        kv_cell_put_number(dsa_sys.cur, var, obs, *static_cast<const double *>(kv_arg(n, 3)->data));
    kbi_return_empty(n);
}

void kbi_sstore_cell(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_sstore()";
    if (int rc = store_checks(n, true)) return kbi_fail(rc);
    int var;
    uint64_t obs;
    if (cell_of(kv_arg(n, 1), kv_arg(n, 2), &var, &obs)) {
        dsa_store *s = dsa_sys.cur;
        const void *e = static_cast<void *const *>(kv_arg(n, 3)->data)[0];
        const char *p = kv_str_bytes(e);
        const int64_t len = kv_str_len(e);
        // Variable numbers start at 1 and the type array at 0. A numeric variable matches neither
        // branch below, so nothing is stored and no error is raised.
        const storage_type t = s->typ[var - 1];
        if (t == ST_STRL) {
            // A text keeps its NUL in the stored length; bytes with a NUL
            // inside make a binary value.
            const bool text = static_cast<int64_t>(std::strlen(p)) == len;
            // "abc" has length 3 and no inner NUL, so it is stored as text with length 4; three
            // bytes with a NUL in the middle give strlen 1 and are stored as binary with length 3.
            // A nonzero result ends the builtin with 3900.
            if (dsa_put_str_any(s, var, obs, text ? STRVAL_TEXT : STRVAL_BINARY, text ? len + 1 : len, p))
                return kbi_fail(3900);
        } else if (storage_type_is_str(t)) {
            // Fixed-width strings are passed without a length, so the value ends at its first NUL.
            dsa_put_str_checked(s, var, obs, p);
        }
    }
    kbi_return_empty(n);
}

// A 1 x 1 real count argument: 3102, 3204, 3253.
int count_checks(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

void kbi_strlpart(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_strlpart()";
    const KavuValue *name = kv_arg(n, 1), *i = kv_arg(n, 2), *len = kv_arg(n, 3);
    if (int rc = kbi_need_string(name)) return kbi_fail(rc);
    if (int rc = kbi_need_value(name)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(name)) return kbi_fail(rc);
    if (int rc = count_checks(i)) return kbi_fail(rc);
    if (int rc = count_checks(len)) return kbi_fail(rc);
    const kbi_text t = kbi_text_at(name, 0);
    const std::string vname(t.p, static_cast<size_t>(t.n));
    const double x = kbi_scalar_value(i), m = kbi_scalar_value(len);
    const dsa_store *s = dsa_sys.cur;
    std::string out;
    // A name with a NUL inside would be looked up by the part before it, so it counts as not
    // found. The lookup takes neither abbreviations nor the loud mode that kr_varindex uses.
    const int var = std::strlen(vname.c_str()) == vname.size() ? kbi_var_lookup(vname.c_str(), false, false) : -1;
    // A missing or out-of-range observation, a length below 1 or a variable of another type leaves
    // the result empty without an error.
    if (s && var > 0 && x >= 1 && x <= static_cast<double>(dsa_nobs(s)) && m >= 1 && s->typ[var - 1] == ST_STRL) {
        out = kbi_cell_text(s, var, static_cast<uint64_t>(x));
        // The length counts bytes, so a multibyte character can be cut in two. It is compared as a
        // double before the cast, so a huge or missing m keeps the whole text and never reaches
        // the conversion; 2.9 keeps 2 bytes.
        if (m < static_cast<double>(out.size())) out.resize(static_cast<size_t>(m));
    }
    kbi_return_text(n, out.data(), out.size());
}

// kr_varindex (quiet false) and _kr_varindex (quiet true).
void varindex(int32_t n, bool quiet)
{
    const KavuValue *s = kv_arg(n, 1);
    bool abbrev = false;
    if (n == 2) {
        const KavuValue *a = kv_arg(n, 2);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
        // Anything but zero turns abbreviations on, a missing value included.
        abbrev = kbi_scalar_value(a) != 0.0;
    }
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_array(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    // The names must form a row vector, and the result has the same number of columns; a 1 x 0
    // argument gives a 1 x 0 result.
    if (s->rows != 1) return kbi_fail(3202);
    KavuValue *r = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(s->cols));
    if (!r) return;
    double *out = static_cast<double *>(r->data);
    for (int64_t k = 0; k < s->cols; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        const std::string name(t.p, static_cast<size_t>(t.n));
        const int v = kbi_var_lookup(name.c_str(), abbrev, !quiet);
        if (v < 0) {
            if (!quiet) {
                // r belongs to this function until kv_builtin_return takes it, so it has to be
                // freed before failing. One unknown name thus discards the whole result, while the
                // quiet form puts a missing value in that name's place and goes on.
                kv_free_value(r);
                return kbi_fail(3500);
            }
            out[k] = MISSING;
        } else {
            out[k] = static_cast<double>(v);
        }
    }
    kv_builtin_return(n, r);
}

void kbi_varindex(int32_t n, int32_t)
{
    // The name is set here because the shared worker does not know which of the two builtins it
    // serves.
    kv_vm.running_builtin = "kr_varindex()";
    varindex(n, false);
}

void kbi_varindex_quiet(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_varindex()";
    varindex(n, true);
}

// The number of variables, the hidden estimation-sample variable not
// counted.
void kbi_nvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_nvar()";
    const dsa_store *s = dsa_sys.cur;
    int64_t k = s ? static_cast<int64_t>(s->K) : 0;
    // With 12 stored variables, one of them the sample variable, the result is 11. cell_of still
    // accepts positions up to the full count of 12. Without a dataset k is 0 and the name lookup
    // is skipped.
    if (k > 0 && varname_find_exact(ESAMPLE_NAME) > 0) --k;
    kbi_return_real(n, static_cast<double>(k));
}

void kbi_nobs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_nobs()";
    const dsa_store *s = dsa_sys.cur;
    // No dataset counts as 0 observations, not as an error.
    kbi_return_real(n, s ? static_cast<double>(dsa_nobs(s)) : 0.0);
}

}  // namespace

// The two numbers are the least and greatest argument counts. The range 1 to 2 is why varindex
// tests n before it reads a second argument, while the other functions read fixed positions. The
// null entry ends the table and must stay last.
const KavuBuiltinImpl kbi_family_cells[] = {
    {"_kr_data", kbi_data_cell, 2, 2},
    {"_kr_sdata", kbi_sdata_cell, 2, 2},
    {"_kr_store", kbi_store_cell, 3, 3},
    {"_kr_sstore", kbi_sstore_cell, 3, 3},
    {"_kr_strlpart", kbi_strlpart, 3, 3},
    {"kr_varindex", kbi_varindex, 1, 2},
    {"_kr_varindex", kbi_varindex_quiet, 1, 2},
    {"kr_nvar", kbi_nvar, 0, 0},
    {"kr_nobs", kbi_nobs, 0, 0},
    {nullptr, nullptr},
};
