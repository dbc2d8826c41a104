// Stored estimation models as Kavu values: kr_sys_getusb(name, R, S) takes
// the stored model of that name apart into a real row vector R and a string
// row vector S, and kr_sys_putusb(name, R, S) makes the stored model again
// from such a pair. The four anova and manova model kinds are moved (see
// kernel/estimation/anova/anova_kavu.h); other kinds of estimation objects
// answer 459, as this build lacks their layouts. Both return their code as
// a real scalar: 0, 110 (put: the name is taken), 111 (get: no such
// object), 459, 610, 950 or the model's own codes.
#include <cstring>
#include <string>

#include "kernel/estimation/anova/anova_kavu.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/matrix/mat_store.h"

namespace {

// The name argument: a string scalar (3102, 3204, 3254, 3103 for a view).
int name_arg(const KavuValue *v, std::string *out)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    const void *e = static_cast<void *const *>(v->data)[0];
    out->assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
    return 0;
}

// A name the object store can hold: 1 to 128 bytes without a NUL.
bool storable(const std::string &name)
{
    return !name.empty() && name.size() <= static_cast<size_t>(NOBJ_NAME_MAX) &&
           name.find('\0') == std::string::npos;
}

void kbi_getusb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_getusb()";
    std::string name;
    if (int rc = name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    KavuValue *R = kv_arg(n, 2), *S = kv_arg(n, 3);
    if (int rc = kbi_need_value(R)) return kbi_fail(rc);
    if (int rc = kbi_need_value(S)) return kbi_fail(rc);
    // One value cannot be both vectors.
    if (R == S) {
        kbi_return_real(n, 459);
        return;
    }
    if (kv_value_reshape(R, KV_REAL, 0, 1, 0)) return;
    if (kv_value_reshape(S, KV_STRING, 0, 1, 0)) return;
    const int rc = storable(name) ? anova_kavu_export(name.c_str(), R, S) : 111;
    if (kv_vm.error_word) return;
    kbi_return_real(n, rc);
}

void kbi_putusb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_putusb()";
    std::string name;
    if (int rc = name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    KavuValue *R = kv_arg(n, 2), *S = kv_arg(n, 3);
    if (int rc = kbi_need_value(R)) return kbi_fail(rc);
    if (R->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_real(R)) return kbi_fail(rc);
    if (int rc = kbi_need_value(S)) return kbi_fail(rc);
    if (S->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_string(S)) return kbi_fail(rc);
    if (int rc = kbi_prepare(R)) return kbi_fail(rc);
    int rc;
    if (R->cols < 4 || !storable(name))
        rc = 459;
    else if (nobj_find(name.c_str(), MAT_CLASS_EST, nullptr))
        rc = 110;
    else
        rc = anova_kavu_import(name.c_str(), R, S);
    kbi_return_real(n, rc);
}

}  // namespace

const KavuBuiltinImpl kbi_family_usb[] = {
    {"kr_sys_getusb", kbi_getusb, 3, 3},
    {"kr_sys_putusb", kbi_putusb, 3, 3},
    {nullptr, nullptr},
};
