// Value-label sets from Kavu: kr_vlexists(), kr_vldrop(), kr_vlmap(),
// kr_vlsearch(), kr_vlload() and kr_vlmodify(). The sets are the dataset's
// own (vlab.h); these built-ins add the checks, shapes and conversions.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// These built-ins list, look up, load, drop and edit the value-label sets that the dataset holds,
// and keep no copy of their own. The functions set the running name in kv_vm first and read the
// set name through set_name_arg, and every failure code they choose goes out through kbi_fail. The
// reading functions take a set that does not exist as an empty one rather than as an error. Only
// kr_vldrop and kr_vlmodify change sets, and kr_vlmodify finishes its argument checks before it
// creates or edits one.
constexpr int TEXT_MAX = VLAB_TEXT_MAX;
// Also the result kr_vlsearch gives for a text that no entry carries.
constexpr double MISSING = 0x1p1023;

// Element k of a string matrix or string view up to its first NUL.
std::string text_at(const KavuValue *v, int64_t k)
{
    const kbi_text t = kbi_text_at(v, k);
    std::string s(t.p, static_cast<size_t>(t.n));
    // c_str() ends in a NUL of its own, so strlen stays inside the string even when the element
    // holds none.
    s.resize(std::strlen(s.c_str()));
    return s;
}

// The set-name argument: 3102, 3103, 3254, 3204, then 3300 for a name the
// rule for value-label names refuses.
int set_name_arg(const KavuValue *v, std::string *name)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    // The text is read from element 0 below, so a single string element must be certain by here.
    // The order of the checks decides which code wins when several would fail.
    if (int rc = kbi_need_scalar(v)) return rc;
    *name = text_at(v, 0);
    if (name_rule_label(name->c_str()) != NAME_OK) return 3300;
    return 0;
}

void kbi_vlexists(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vlexists()";
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_return_real(n, vlab_find(name.c_str()) ? 1 : 0);
}

void kbi_vldrop(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vldrop()";
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    // Dropping a name without a set is not an error; the call then does nothing.
    if (vlab_set *set = vlab_find(name.c_str())) nobj_free(set);
    kbi_return_empty(n);
}

// The result has the shape of the values argument. A cell stays as kv_new_matrix made it when the
// set does not exist, the value cannot carry a label, or the set has no entry for it.
void kbi_vlmap(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vlmap()";
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    KavuValue *values = kv_arg(n, 2);
    if (int rc = kbi_need_value(values)) return kbi_fail(rc);
    if (int rc = kbi_need_real(values)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(values)) return kbi_fail(rc);
    const vlab_set *set = vlab_find(name.c_str());
    KavuValue *r = kv_new_matrix(KV_STRING, static_cast<uint64_t>(values->rows), static_cast<uint64_t>(values->cols));
    if (!r) return;
    if (set) {
        // One buffer serves all cells; the extra byte is for the closing NUL.
        std::vector<char> buf(TEXT_MAX + 1);
        for (int64_t k = 0, m = values->rows * values->cols; k < m; ++k) {
            const double x = kbi_real_flat(values, k);
            if (vlab_check_value(x, false)) continue;
            // A negative result means no entry for x; kbi_vlmodify uses the same result as an
            // insert position.
            if (vlab_text(set, x, buf.data(), TEXT_MAX, TEXT_MAX + 1) < 0) continue;
            const size_t len = std::strlen(buf.data());
            if (len && kv_str_set(static_cast<void **>(r->data), k, buf.data(), static_cast<int32_t>(len))) {
                // Until kv_builtin_return takes it, r belongs to this function, so it is freed
                // before the failure is reported.
                kv_free_value(r);
                return kbi_fail(3900);
            }
        }
    }
    kv_builtin_return(n, r);
}

void kbi_vlsearch(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vlsearch()";
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    const KavuValue *texts = kv_arg(n, 2);
    if (int rc = kbi_need_value(texts)) return kbi_fail(rc);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    const vlab_set *set = vlab_find(name.c_str());
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(texts->rows), static_cast<uint64_t>(texts->cols));
    if (!r) return;
    for (int64_t k = 0, m = texts->rows * texts->cols; k < m; ++k) {
        double x = MISSING;
        // A nonzero result from vlab_value means the text was not found. x is set again because
        // the call was given its address.
        if (set && vlab_value(set, text_at(texts, k).c_str(), &x)) x = MISSING;
        kv_real(r)[k] = x;
    }
    kv_builtin_return(n, r);
}

void kbi_vlload(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vlload()";
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    KavuValue *values = kv_arg(n, 2), *texts = kv_arg(n, 3);
    if (int rc = kbi_need_value(values)) return kbi_fail(rc);
    if (int rc = kbi_need_value(texts)) return kbi_fail(rc);
    // One matrix cannot take both results: the second reshape would turn it into strings, and the
    // loop would then write reals over them.
    if (values == texts) return kbi_fail(3002);
    const vlab_set *set = vlab_find(name.c_str());
    const int32_t count = set ? set->n : 0;
    // Both arguments are reshaped before anything is filled. A set that does not exist gives count
    // 0, so both come back as 0 x 1.
    if (kv_value_reshape(values, KV_REAL, 0, static_cast<uint64_t>(count), 1) ||
        kv_value_reshape(texts, KV_STRING, 0, static_cast<uint64_t>(count), 1))
        return kbi_fail(3900);
    for (int32_t i = 0; i < count; ++i) {
        kv_real(values)[i] = vlab_code_value(vlab_val(set)[i]);
        const char *t = vlab_entry_text(set, i);
        const size_t len = std::strlen(t);
        if (len && kv_str_set(static_cast<void **>(texts->data), i, t, static_cast<int32_t>(len))) return kbi_fail(3900);
    }
    kbi_return_empty(n);
}

// Applies the rows in order, each to the set as the rows before left it, so for a repeated value
// the last row wins. An empty text removes the label.
void kbi_vlmodify(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_vlmodify()";
    const KavuValue *values = kv_arg(n, 2), *texts = kv_arg(n, 3);
    // This test comes before the name is checked, so for a real matrix its code wins over a bad
    // name.
    if (values->eltype == KV_REAL)
        if (int rc = kbi_need_plain_view(values)) return kbi_fail(rc);
    std::string name;
    if (int rc = set_name_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    if (int rc = kbi_need_value(values)) return kbi_fail(rc);
    if (int rc = kbi_need_real(values)) return kbi_fail(rc);
    if (values->cols > 1) return kbi_fail(3203);
    if (int rc = kbi_need_value(texts)) return kbi_fail(rc);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    if (texts->cols > 1) return kbi_fail(3203);
    // Row counts must agree even when one side has no columns, since a texts matrix with rows and
    // no columns has a meaning below.
    if (values->rows != texts->rows) return kbi_fail(3200);
    const int64_t rows = values->cols == 0 ? 0 : values->rows;
    // A value that cannot carry a label (a fraction, or ".") would be filed
    // under a code that no lookup of it reaches: refused before anything
    // changes.
    for (int64_t i = 0; i < rows; ++i)
        if (vlab_check_value(kbi_real_flat(values, i), false)) return kbi_fail(3300);
    vlab_set *set = vlab_find(name.c_str());
    const bool existed = set != nullptr;
    // With no rows the call succeeds without creating a set under a new name.
    if (rows == 0) return kbi_return_empty(n);
    if (!set && !(set = vlab_new_empty(name.c_str()))) return kbi_fail(3900);
    for (int64_t i = 0; i < rows; ++i) {
        const double x = kbi_real_flat(values, i);
        // A texts matrix without columns counts as empty texts: values 3 x 1 with texts 3 x 0
        // removes up to three labels.
        std::string t = texts->cols ? text_at(texts, i) : std::string();
        t.resize(vlab_text_keep(t.data(), t.size()));
        // With no buffer this only finds the position: an index when the value has an entry,
        // otherwise -1 minus the place to insert it. A result of -3 gives place 2.
        int at = vlab_text(set, x, nullptr, 0, 0);
        vlab_set *next = set;
        if (at >= 0) {
            // A replacement is a removal followed by a put at the same index, which keeps the
            // entry's place. Both calls return the set to go on with, or null on failure.
            next = vlab_remove_entry(set, at);
        } else {
            at = -at - 1;
        }
        if (next && !t.empty()) next = vlab_put(next, at, x, t.c_str());
        if (!next) {
            const int code = vlab.error;
            if (code == 134) err_print("too many values\n");
            // A set that this call created is dropped again on failure. A set that existed before
            // stays, with the rows applied so far.
            if (!existed) {
                if (vlab_set *made = vlab_find(name.c_str())) nobj_free(made);
            }
            return kbi_fail(code);
        }
        set = next;
    }
    // No empty set is left behind: removing the last label drops the set, even one that existed
    // before the call.
    if (set->n == 0) nobj_free(set);
    kbi_return_empty(n);
}

}  // namespace

// The two numbers match the arguments the function reads through kv_arg. The null entry closes the
// table.
const KavuBuiltinImpl kbi_family_vlabels[] = {
    {"kr_vlexists", kbi_vlexists, 1, 1},
    {"kr_vldrop", kbi_vldrop, 1, 1},
    {"kr_vlmap", kbi_vlmap, 2, 2},
    {"kr_vlsearch", kbi_vlsearch, 2, 2},
    {"kr_vlload", kbi_vlload, 3, 3},
    {"kr_vlmodify", kbi_vlmodify, 3, 3},
    {nullptr, nullptr},
};
