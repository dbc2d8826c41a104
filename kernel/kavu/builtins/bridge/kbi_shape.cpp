// Variables, observations and temporary names from Kavu: kr_addvar() and
// _kr_addvar() create variables, kr_addobs() and _kr_addobs() append
// observations (the plain forms stop the statement when the dataset
// refuses, the underscore forms return its code); kr_updata() reads or
// sets the dataset-changed counter; kr_tempname() and kr_tempfilename()
// hand out fresh names from the interpreter's counters.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/kavu/kavu_hooks.h"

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

// ---- kr_addvar ---------------------------------------------------------------------------------

// The storage type of type element k: a type word, or a real rounded half
// up naming the width of a str type; 0 for no type.
storage_type type_of(const KavuValue *type, int64_t k)
{
    if (type->eltype == KV_REAL) {
        const double x = std::floor(kbi_real_flat(type, k) + 0.5);
        if (!(x >= 1 && x <= 2045)) return static_cast<storage_type>(0);
        return static_cast<storage_type>(static_cast<int>(x));
    }
    const kbi_text t = kbi_text_at(type, k);
    const std::string word(t.p, static_cast<size_t>(t.n));
    if (word.size() != std::strlen(word.c_str())) return static_cast<storage_type>(0);
    return storage_type_code(word.c_str());
}

// Creates the variables; true when the statement is to stop (error word
// set), else false with the result in *r (null after a refusal of the
// underscore form, *rc then the refusal's code).
bool add_vars(int32_t n, bool quiet, KavuValue **r, int *rc)
{
    const KavuValue *type = kv_arg(n, 1), *names = kv_arg(n, 2);
    if (int bad = kbi_need_value(type)) return kbi_fail(bad), true;
    if (type->eltype != KV_REAL && type->eltype != KV_STRING) return kbi_fail(3255), true;
    if (type->rows != 1) return kbi_fail(3202), true;
    if (int bad = kbi_need_value(names)) return kbi_fail(bad), true;
    if (int bad = kbi_need_string(names)) return kbi_fail(bad), true;
    if (names->rows != 1) return kbi_fail(3202), true;
    if (type->eltype == KV_REAL)
        if (int bad = kbi_need_plain_view(type)) return kbi_fail(bad), true;
    if (n == 3) {
        double nofill = 0;
        if (int bad = scalar_arg(kv_arg(n, 3), &nofill)) return kbi_fail(bad), true;
    }
    dsa_store *s = dsa_sys.cur;
    if (!s) return kbi_fail(3900), true;
    const uint32_t c = s->K;
    const int32_t changed = data_changed_count();
    const int64_t count = names->cols;
    int failure = 0, refused = 0;
    for (int64_t i = 0; i < count && !failure && !refused; ++i) {
        // One type serves every name; the last type the names beyond it.
        const storage_type t = type->cols > 0 ? type_of(type, i < type->cols ? i : type->cols - 1)
                                              : static_cast<storage_type>(0);
        if (t == 0) {
            failure = 3300;
            break;
        }
        const kbi_text text = kbi_text_at(names, i);
        std::string name(text.p, static_cast<size_t>(text.n));
        name.resize(std::strlen(name.c_str()));
        if (name_rule_label(name.c_str()) != NAME_OK) {
            err_nothing_found_name(name.c_str());
            failure = 3300;
            break;
        }
        if (int code = varname_check_new(name.c_str(), t)) {
            refused = code;
            break;
        }
        data_changed_var(static_cast<int>(s->K));
    }
    if (failure || refused) {
        // Nothing of the call stays: the variables and the counter go back.
        dsa_drop_vars_after(s, c, 0);
        data_changed_count() = changed;
        if (failure) return kbi_fail(failure), true;
        if (!quiet) {
            kv_vm.running_builtin = nullptr;
            kv_vm.error_word = -refused;
            return true;
        }
        *r = nullptr;
        *rc = refused;
        return false;
    }
    // The estimation-sample variable stays last; the new numbers follow it
    // down when it moves.
    const int e = varname_find_exact(ESAMPLE_NAME);
    const bool moved = e > 0 && static_cast<uint32_t>(e) != s->K;
    if (moved) esample_var_drop();
    KavuValue *out = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(count));
    if (!out) return true;
    for (int64_t i = 0; i < count; ++i) kv_real(out)[i] = static_cast<double>(c + 1 + i) - (moved ? 1 : 0);
    *r = out;
    return false;
}

void kbi_addvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_addvar()";
    KavuValue *r = nullptr;
    int rc = 0;
    if (add_vars(n, false, &r, &rc)) return;
    kv_builtin_return(n, r);
}

void kbi_addvar_rc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_addvar()";
    KavuValue *r = nullptr;
    int rc = 0;
    if (add_vars(n, true, &r, &rc)) return;
    if (!r) return kbi_return_real(n, -static_cast<double>(rc));
    kv_builtin_return(n, r);
}

// ---- kr_updata ---------------------------------------------------------------------------------

void kbi_updata(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_updata()";
    if (n == 0) return kbi_return_real(n, static_cast<double>(data_changed_count()));
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    if (kv_real(const_cast<KavuValue *>(v))[0] != 0.0) {
        data_changed_advance();
    } else {
        data_changed_count() = 0;
        kavu_full_refresh();
    }
    kbi_return_empty(n);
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
    {"kr_addvar", kbi_addvar, 2, 3},
    {"_kr_addvar", kbi_addvar_rc, 2, 3},
    {"kr_updata", kbi_updata, 0, 1},
    {"kr_addobs", kbi_addobs, 1, 2},
    {"_kr_addobs", kbi_addobs_rc, 1, 2},
    {"kr_tempname", kbi_tempname, 0, 1},
    {"kr_tempfilename", kbi_tempfilename, 0, 1},
    {nullptr, nullptr},
};
