// Observations and temporary names from Kavu: kr_addobs() and _kr_addobs()
// append observations (the plain form stops the statement when the dataset
// refuses, the underscore form returns its code); kr_tempname() and
// kr_tempfilename() hand out fresh names from the interpreter's counters.
#include <cmath>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/results/esample.h"
#include "kernel/interp/parse/varname.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/programs/path_rules.h"
#include "kernel/programs/temp_names.h"

namespace {

// A real scalar argument that may be a plain view: 3102, 3253, 3204, 3206.
int scalar_arg(const KavuValue *v, double *x)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_plain_view(v)) return rc;
    *x = kbi_scalar_value(v);
    return 0;
}

// Appends the observations; true when an argument was refused (error word
// set), else false with the dataset's code in *rc.
bool add_obs(int32_t n, int *rc)
{
    double count = 0, nofill = 0;
    if (int bad = scalar_arg(kv_arg(n, 1), &count)) return kbi_fail(bad), true;
    if (n == 2)
        if (int bad = scalar_arg(kv_arg(n, 2), &nofill)) return kbi_fail(bad), true;
    if (!(count >= 0 && count <= KBI_MAX_SIZE)) return kbi_fail(3300), true;
    const int64_t k = static_cast<int64_t>(count);
    *rc = 0;
    dsa_store *s = dsa_sys.cur;
    if (k == 0 || !s) return false;
    const uint64_t before = dsa_nobs(s);
    *rc = dsa_add_obs(s, k, nofill != 0.0 ? 0 : 1);
    const uint64_t after = dsa_nobs(s);
    // The estimation sample does not take in new observations.
    const int e = varname_find_exact(ESAMPLE_NAME);
    if (e > 0)
        for (uint64_t o = before + 1; o <= after; ++o) dsa_put_byte(s, e, o, 0);
    return false;
}

void kbi_addobs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_addobs()";
    int rc = 0;
    if (add_obs(n, &rc)) return;
    if (rc) return kbi_fail(rc);
    kbi_return_empty(n);
}

void kbi_addobs_rc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_addobs()";
    int rc = 0;
    if (add_obs(n, &rc)) return;
    kbi_return_real(n, static_cast<double>(rc));
}

// kr_tempname (files false) and kr_tempfilename (files true).
void temp_names(int32_t n, bool files)
{
    double x = 1;
    if (n == 1) {
        const KavuValue *v = kv_arg(n, 1);
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
        if (int rc = kbi_prepare(const_cast<KavuValue *>(v))) return kbi_fail(rc);
        x = std::floor(kbi_scalar_value(v) + 0.5);
        if (!(x < 2147483647.0)) x = 2147483647.0;
        if (x < 0) return kbi_fail(3300);
    }
    const uint64_t count = static_cast<uint64_t>(x);
    KavuValue *r = kv_new_matrix(KV_STRING, 1, count);
    if (!r) return;
    void **el = static_cast<void **>(r->data);
    for (uint64_t k = 0; k < count; ++k) {
        std::string name;
        if (files) {
            std::string buf(PATH_BUF_SIZE, '\0');
            if (temp_file_next(buf.data())) {
                kv_free_value(r);
                return kbi_fail(3598);
            }
            name = buf.c_str();
        } else {
            char buf[16];
            name = temp_name_new(buf);
        }
        if (kv_str_set(el, static_cast<int64_t>(k), name.data(), static_cast<int32_t>(name.size()))) {
            kv_free_value(r);
            return kbi_fail(3900);
        }
    }
    kv_builtin_return(n, r);
}

void kbi_tempname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_tempname()";
    temp_names(n, false);
}

void kbi_tempfilename(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_tempfilename()";
    temp_names(n, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_shape[] = {
    {"kr_addobs", kbi_addobs, 1, 2},
    {"_kr_addobs", kbi_addobs_rc, 1, 2},
    {"kr_tempname", kbi_tempname, 0, 1},
    {"kr_tempfilename", kbi_tempfilename, 0, 1},
    {nullptr, nullptr},
};
