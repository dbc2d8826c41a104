// Variable properties from Kavu: names (kr_varname, kr_varrename), storage
// types (kr_vartype, kr_isnumvar, kr_isstrvar), display formats
// (kr_varformat), variable labels (kr_varlabel) and attached value-label
// names (kr_varvaluelabel); and tests of texts as names and formats
// (kr_isname, kr_isvarname, kr_isfmt, kr_isnumfmt, kr_isstrfmt).
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/rename_cmd.h"
#include "kernel/interp/core/names.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Reads and changes properties of dataset variables and tests texts as names or formats. Handlers
// for a single variable resolve it with var_arg(), check a text argument with text_checks() and
// cut it with c_text(), then index the dataset's arrays with the number minus one. With one
// argument the format, label and value-label handlers read; with two they write and return an
// empty value. Their checks come before the write, so a refused call leaves the property as it
// was.
constexpr size_t LABEL_HANDOVER_MAX = 320;

dsa_store *store() { return dsa_sys.cur; }
// Without a dataset this is 0, which makes the range tests below refuse any variable number.
int64_t nvars() { return store() ? static_cast<int64_t>(store()->K) : 0; }

// The bytes of a string argument up to its first NUL.
std::string c_text(const KavuValue *v)
{
    const kbi_text t = kbi_text_at(v, 0);
    std::string s(t.p, static_cast<size_t>(t.n));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// A string-scalar argument: 3102, 3103, 3254, 3204 in that order.
int text_checks(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    return kbi_need_scalar(v);
}

// The variable an argument names: a number rounded half up in 1..K, or
// the exact name of a variable (3500 after the lookup's message).
int var_arg(const KavuValue *v, int *var)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (v->eltype == KV_REAL) {
        // Adding 0.5 and taking the floor turns 2.5 into 3 and 0.4 into 0, which is then refused.
        double x = std::floor(kbi_real_flat(v, 0) + 0.5);
        // The negated comparison also catches NaN. Such values and very large ones are brought to
        // the largest int first, so the conversion further down never sees a number an int cannot
        // hold.
        if (!(x < 2147483647.0)) x = 2147483647.0;
        if (!(x >= 1) || x > static_cast<double>(nvars())) return 3300;
        *var = static_cast<int>(x);
        return 0;
    }
    if (v->eltype != KV_STRING) return 3255;
    const std::string name = c_text(v);
    const int k = varname_find_checked(name.c_str(), true);
    if (k <= 0) return 3500;
    *var = k;
    return 0;
}

// Strings come in two families: type codes below 2046, and strL, which is tested by its own code.
bool is_string_type(storage_type t) { return static_cast<uint16_t>(t) < 2046 || t == ST_STRL; }

// A name the rule for names admits (a valid name without blanks or control
// bytes).
bool plain_name(const std::string &s) { return name_rule_label(s.c_str()) == NAME_OK; }

// Takes a row vector of variable numbers and returns the names in the same order. A repeated
// number repeats the name, and a 1 by 0 argument gives a 1 by 0 result.
void kbi_varname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_varname()";
    const KavuValue *k = kv_arg(n, 1);
    if (int rc = kbi_need_value(k)) return kbi_fail(rc);
    if (int rc = kbi_need_real(k)) return kbi_fail(rc);
    if (k->rows != 1) return kbi_fail(3202);
    bool source = false;
    if (n == 2) {
        const KavuValue *s = kv_arg(n, 2);
        if (int rc = kbi_need_value(s)) return kbi_fail(rc);
        if (int rc = kbi_need_real(s)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(s)) return kbi_fail(rc);
        source = kbi_scalar_value(s) != 0.0;
    }
    if (int rc = kbi_need_plain_view(k)) return kbi_fail(rc);
    KavuValue *r = kv_new_matrix(KV_STRING, 1, static_cast<uint64_t>(k->cols));
    if (!r) return;
    for (int64_t c = 0; c < k->cols; ++c) {
        const double x = kbi_real_flat(k, c);
        // Fractions are cut off here, not rounded as in var_arg(), so 2.7 names variable 2. NaN
        // fails the test as well, and one bad number discards the whole result.
        if (!(x >= 1 && x <= static_cast<double>(nvars()))) {
            kv_free_value(r);
            return kbi_fail(3300);
        }
        const int v = static_cast<int>(x);
        const char *name = dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
        const char *text = name;
        int length = 0;
        // A nonzero second argument asks for the text behind a temporary, such as L.gnp;
        // kr_tsrevar() marks its temporaries under this same word. Variables without that
        // characteristic are reported by name.
        if (source)
            if (const char *t = char_get(name, "tsrevar", &length)) text = t;
        if (kv_str_set(static_cast<void **>(r->data), c, text, static_cast<int32_t>(std::strlen(text)))) {
            kv_free_value(r);
            return kbi_fail(3900);
        }
    }
    kv_builtin_return(n, r);
}

void kbi_vartype(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vartype()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    kbi_return_text(n, storage_type_name(store()->typ[v - 1]));
}

void kbi_isnumvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isnumvar()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    kbi_return_real(n, static_cast<uint16_t>(store()->typ[v - 1]) >= 32768 ? 1 : 0);
}

void kbi_isstrvar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isstrvar()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    kbi_return_real(n, is_string_type(store()->typ[v - 1]) ? 1 : 0);
}

void kbi_varrename(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_varrename()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    const KavuValue *s = kv_arg(n, 2);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    const std::string name = c_text(s);
    if (!plain_name(name)) return kbi_fail(3500);
    // The lookup covers the whole dataset, the variable itself included, so a rename to the
    // present name is refused too.
    if (varname_find_exact(name.c_str()) > 0) return kbi_fail(3300);
    if (int rc = var_rename(v, name.c_str())) return kbi_fail(rc);
    kbi_return_empty(n);
}

void kbi_isname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isname()";
    const KavuValue *s = kv_arg(n, 1);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    kbi_return_real(n, plain_name(c_text(s)) ? 1 : 0);
}

void kbi_isvarname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isvarname()";
    const KavuValue *s = kv_arg(n, 1);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    const std::string name = c_text(s);
    kbi_return_real(n, name_rule_var(name.c_str()) == NAME_OK ? 1 : 0);
}

void kbi_varformat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_varformat()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    // The slot lies in the dataset's own format array, so copying into it is the change itself and
    // nothing has to be stored afterwards.
    char *slot = dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT;
    if (n == 1) return kbi_return_text(n, slot);
    const KavuValue *s = kv_arg(n, 2);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    const std::string fmt = c_text(s);
    // The mode numbers are those of is_format(): a string variable takes string formats, any other
    // variable numeric ones.
    const int mode = is_string_type(store()->typ[v - 1]) ? 2 : 1;
    // The text must be shorter than the slot because the copy below includes the closing NUL.
    if (fmt.size() >= DSA_FMT_SLOT || fmt_parse(fmt.c_str(), mode, nullptr)) return kbi_fail(3300);
    std::memcpy(slot, fmt.c_str(), fmt.size() + 1);
    kbi_return_empty(n);
}

// kr_isfmt (mode 3), kr_isnumfmt (1), kr_isstrfmt (2).
void is_format(int32_t n, int mode)
{
    const KavuValue *s = kv_arg(n, 1);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    // fmt_parse() returns 0 for a format it accepts, hence the reversed answer.
    kbi_return_real(n, fmt_parse(c_text(s).c_str(), mode, nullptr) ? 0 : 1);
}

void kbi_isfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isfmt()";
    is_format(n, 3);
}

void kbi_isnumfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isnumfmt()";
    is_format(n, 1);
}

void kbi_isstrfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_isstrfmt()";
    is_format(n, 2);
}

void kbi_varlabel(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_varlabel()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    if (n == 1) {
        // The label text may lie in this buffer, so it is handed to kbi_return_text() while the
        // buffer still exists. A null result is returned as an empty string.
        char buf[VARLAB_BUF_SIZE];
        const char *t = var_label_get(v, buf);
        return kbi_return_text(n, t ? t : "");
    }
    const KavuValue *s = kv_arg(n, 2);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    std::string label = c_text(s);
    // The cut counts bytes: a label of 400 bytes is passed on as its first 320.
    if (label.size() > LABEL_HANDOVER_MAX) label.resize(LABEL_HANDOVER_MAX);
    var_label_set(v, label.c_str(), nullptr);
    kbi_return_empty(n);
}

void kbi_varvaluelabel(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_varvaluelabel()";
    int v;
    if (int rc = var_arg(kv_arg(n, 1), &v)) return kbi_fail(rc);
    char *slot = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    if (n == 1) return kbi_return_text(n, slot);
    const KavuValue *s = kv_arg(n, 2);
    if (int rc = text_checks(s)) return kbi_fail(rc);
    // Attaching a value label to a string variable is refused with 181. Reading is not, as the
    // one-argument form has already returned above.
    if (is_string_type(store()->typ[v - 1])) return kbi_fail(181);
    const std::string name = c_text(s);
    // An empty name skips both tests and empties the slot, which detaches the label. The name
    // alone is examined, not whether a value label of that name is defined.
    if (!name.empty() && (!plain_name(name) || name.size() >= DSA_LBL_SLOT)) return kbi_fail(3300);
    std::memcpy(slot, name.c_str(), name.size() + 1);
    kbi_return_empty(n);
}

}  // namespace

// The last two numbers are the least and most arguments. Handlers listed with 1 and 2 look at n
// before they fetch the second argument, and the null entry ends the table.
const KavuBuiltinImpl kbi_family_varprops[] = {
    {"kr_varname", kbi_varname, 1, 2},
    {"kr_vartype", kbi_vartype, 1, 1},
    {"kr_isnumvar", kbi_isnumvar, 1, 1},
    {"kr_isstrvar", kbi_isstrvar, 1, 1},
    {"kr_varrename", kbi_varrename, 2, 2},
    {"kr_isname", kbi_isname, 1, 1},
    {"kr_isvarname", kbi_isvarname, 1, 1},
    {"kr_varformat", kbi_varformat, 1, 2},
    {"kr_isfmt", kbi_isfmt, 1, 1},
    {"kr_isnumfmt", kbi_isnumfmt, 1, 1},
    {"kr_isstrfmt", kbi_isstrfmt, 1, 1},
    {"kr_varlabel", kbi_varlabel, 1, 2},
    {"kr_varvaluelabel", kbi_varvaluelabel, 1, 2},
    {nullptr, nullptr},
};
