// Macros, scalars, stored results, characteristics and c() from Kavu:
// kr_local(), kr_global(), _kr_global(), kr_global_hcat(), kr_numscalar(),
// kr_numscalar_hcat(), kr_strscalar() and c(), with the shared name
// grammar (kbi_name_parse, kbi_name_settable).
#include "kernel/kavu/builtins/bridge/kbi_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The attribute code of a visible result.
constexpr int32_t ATTR_VISIBLE = -1;
// Serves two ways: kbi_hcat_arg compares it with what result_attr_parse gives for an attribute
// word, and hcat_query hands it to result_attr_text when no result of the asked type is found.
constexpr int32_t ATTR_INVALID = 97;

// The limit of 128 bytes plus the NUL fills the 129-byte arrays of kbi_name_ref exactly, so a name
// must pass here before it is copied with its NUL.
bool fits_name(const std::string &s) { return !s.empty() && s.size() <= 128; }

// One cursor runs over the text and may skip blanks around both parts: " price [ note1 ] " gives
// the owner "price" and the name "note1". A blank ends a part, so in "a b[c]" the owner is "a",
// the next character is not a bracket, and the form is refused.
int parse_char_form(const std::string &t, kbi_name_ref *out)
{
    size_t i = 0;
    const size_t n = t.size();
    auto blanks = [&] { while (i < n && t[i] == ' ') ++i; };
    blanks();
    size_t b = i;
    while (i < n && t[i] != ' ' && t[i] != '[') ++i;
    const std::string owner = t.substr(b, i - b);
    blanks();
    if (i >= n || t[i] != '[') return err_nothing_found_name(t.c_str());
    ++i;
    blanks();
    b = i;
    while (i < n && t[i] != ' ' && t[i] != ']') ++i;
    const std::string cname = t.substr(b, i - b);
    blanks();
    if (i >= n || t[i] != ']') return err_nothing_found_name(t.c_str());
    ++i;
    blanks();
    // Reaching the end of the text is part of the grammar: "x[y]z" fails on the trailing z, and
    // "[y]" fails on its empty owner. The lengths are settled here, ahead of the copies below.
    if (i != n || !fits_name(owner) || !fits_name(cname)) return err_nothing_found_name(t.c_str());
    if (int rc = name_check(owner.c_str(), true)) return rc;
    if (int rc = name_check(cname.c_str(), true)) return rc;
    // The owner _dta needs no variable behind it; another owner must be found by kbi_var_lookup,
    // and a miss returns 111 without printing a message here. Since out is filled after this last
    // check, a failed parse leaves its kind at 0.
    if (owner != "_dta" && kbi_var_lookup(owner.c_str(), false, false) < 0) return 111;
    out->kind = KBI_NAME_CHAR;
    std::memcpy(out->name, owner.c_str(), owner.size() + 1);
    std::memcpy(out->charname, cname.c_str(), cname.size() + 1);
    return 0;
}

}  // namespace

// Peels the text from the outside in: a bracket anywhere selects the characteristic form,
// otherwise a prefix sets the kind, the closing parenthesis is removed, and the remaining bare
// name is checked. For "r(mean)" the prefix leaves "mean)" and the result is kind KBI_NAME_R with
// the name "mean". *out is reset first, so nothing from an earlier parse survives a failure.
int kbi_name_parse(const char *text, int64_t len, kbi_name_ref *out)
{
    *out = kbi_name_ref{};
    // Text up to a NUL: names cannot hold one.
    std::string t(text, static_cast<size_t>(len));
    t.resize(std::strlen(t.c_str()));
    if (t.find('[') != std::string::npos) return parse_char_form(t, out);
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i == t.size()) return err_nothing_found_name("");
    std::string s = t.substr(i);
    int32_t kind = KBI_NAME_PLAIN;
    if (s.size() >= 2 && s[1] == '(') {
        switch (s[0]) {
        case 'r': kind = KBI_NAME_R; break;
        case 'e': kind = KBI_NAME_E; break;
        case 's': kind = KBI_NAME_S; break;
        case 'c': kind = KBI_NAME_C; break;
        default: return name_check(s.c_str(), true) ? 198 : err_nothing_found_name(s.c_str());
        }
        s.erase(0, 2);
    }
    // The prefix itself is 7 characters long, so at least one more must follow it; a bare
    // "return(" stays a plain name and is left to name_check.
    if (s.size() > 7 && s.compare(0, 7, "return(") == 0) {
        kind = KBI_NAME_RETURN;
        s.erase(0, 7);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The prefixed kinds need their closing parenthesis, and blanks before and after it are
    // dropped: "r(mean ) " ends as "mean". For "r()" the single ")" left over is too short, while
    // "r( )" passes that test and is refused once stripping leaves it empty.
    if (kind != KBI_NAME_PLAIN) {
        if (s.size() < 2 || s.back() != ')') return err_nothing_found_name(t.c_str() + i);
        s.pop_back();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (s.empty()) return err_nothing_found_name(t.c_str() + i);
    }
    if (s.size() > 128) return err_nothing_found_name(s.c_str());
    if (int rc = name_check(s.c_str(), true)) return rc;
    // The test is tied to the kind, so r(sample) goes through while e(sample) gives 198 with no
    // message printed here.
    if (kind == KBI_NAME_E && s == "sample") return 198;
    out->kind = kind;
    std::memcpy(out->name, s.c_str(), s.size() + 1);
    return 0;
}

// The mode matters for s() names alone: they may take a macro (mode 0) but neither a scalar nor a
// matrix. Refusal sets the error word directly, so callers return at once without calling
// kbi_fail.
int kbi_name_settable(int mode, const kbi_name_ref &ref)
{
    bool refused = ref.kind == KBI_NAME_C;
    if (ref.kind == KBI_NAME_E) {
        const char *n = ref.name;
        // The comparison is exact in case, so "V" is refused and "v" is not. "Cns" depends on the
        // interpreter's version setting: it is accepted at 1099 and refused from 1100 on.
        refused = !std::strcmp(n, "b") || !std::strcmp(n, "V") || !std::strcmp(n, "sample") ||
                  (!std::strcmp(n, "Cns") && interp.version >= 1100);
    }
    if (ref.kind == KBI_NAME_S && mode != 0) refused = true;
    if (!refused) return 0;
    kv_vm.error_word = 3300;
    return 3300;
}

int kbi_text_arg(const KavuValue *v, std::string *out)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    const kbi_text t = kbi_text_at(v, 0);
    // Copied by length, so embedded NULs survive; each caller decides whether to cut at them, as
    // cut() does, or to keep them, as kbi_strscalar does.
    out->assign(t.p, static_cast<size_t>(t.n));
    return 0;
}

int kbi_name_arg(const std::string &s, kbi_name_ref *ref)
{
    // Folds the parser's different codes into 3300 and leaves the error word alone, which lets
    // _kr_global return the code as a value instead of stopping.
    return kbi_name_parse(s.data(), static_cast<int64_t>(s.size()), ref) ? 3300 : 0;
}

int kbi_hcat_arg(int32_t n, int32_t k, int32_t *attr)
{
    *attr = ATTR_VISIBLE;
    // An omitted argument must not be fetched: with n = 2 and k = 3 the visible code set above
    // stands.
    if (k > n) return 0;
    std::string w;
    if (int rc = kbi_text_arg(kv_arg(n, k), &w)) return rc;
    *attr = result_attr_parse(w.c_str());
    return *attr == ATTR_INVALID ? 3300 : 0;
}

namespace {

// Looks up a stored result of kinds 2 to 5: the lookup's type code.
int result_lookup(const kbi_name_ref &ref)
{
    // Pending results are filed under kinds counted from interp.local_kind, so the lookup follows
    // the running level. The found result is read afterwards through the result_found_ functions,
    // which take no name; no other lookup may come between.
    const int L = interp.local_kind;
    switch (ref.kind) {
    case KBI_NAME_R: return ret_lookup(ref.name);
    case KBI_NAME_RETURN: return result_lookup_kinds(ref.name, L + 64, L + 128, L + 192);
    case KBI_NAME_E: return eret_lookup(ref.name);
    case KBI_NAME_S: return result_lookup_kinds(ref.name, -2, NOBJ_SMACRO, -2);
    default: return RESULT_NONE;
    }
}

// Drops everything from the first NUL and then applies the limit in bytes: "abcdef" with a limit
// of 4 becomes "abcd".
std::string cut(std::string s, size_t limit)
{
    s.resize(std::strlen(s.c_str()));
    if (s.size() > limit) s.resize(limit);
    return s;
}

// One argument reads, two store. A read is lenient, giving "" for a name that is unusable or
// undefined, whereas a store under an unusable name stops with 3300.
void kbi_local(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_local()";
    std::string name, contents;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    if (n == 1) {
        const char *v = nullptr;
        // With the leading underscore, 127 bytes make a full name of 128. The strlen test turns
        // away an embedded NUL, which would otherwise cut the name short and read a different
        // macro.
        if (!name.empty() && name.size() <= 127 && std::strlen(name.c_str()) == name.size())
            v = mac_value(("_" + name).c_str());
        return kbi_return_text(n, v ? v : "");
    }
    if (int rc = kbi_text_arg(kv_arg(n, 2), &contents)) return kbi_fail(rc);
    char stored[NAME_LOCAL_STORED_SIZE];
    // A name longer than the stored form can hold is too long whatever its
    // characters count as; the check below copies only names that fit.
    if (name.size() + 2 > sizeof stored) {
        err_print("local macro name " + name + " too long\n");
        return kbi_fail(3300);
    }
    if (name_check_local(stored, name.c_str())) return kbi_fail(3300);
    // A failed store reports itself and does not stop the statement.
    mac_store(stored, cut(contents, mac_capacity()).c_str());
    kbi_return_empty(n);
}

// An error is raised for a bad argument or a name that does not parse. A name that parses but has
// no text behind it gives "", and so does a numeric result or a numeric c() value, since neither
// is converted to text.
void global_read(int32_t n)
{
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    switch (ref.kind) {
    case KBI_NAME_PLAIN: {
        const char *v = mac_value(ref.name);
        return kbi_return_text(n, v ? v : "");
    }
    case KBI_NAME_C: {
        const char *text = nullptr;
        double x;
        const int k = creturn_value(ref.name, &text, &x);
        return kbi_return_text(n, k == CRETURN_TEXT && text ? text : "");
    }
    case KBI_NAME_CHAR: {
        int length = 0;
        const char *v = char_get(ref.name, ref.charname, &length);
        // The length comes from char_get, so the text is returned by its count and not up to a
        // NUL.
        return kbi_return_text(n, v ? v : "", v ? static_cast<size_t>(length) : 0);
    }
    default:
        if (result_lookup(ref) == RESULT_STRING) {
            // One byte beyond the macro capacity leaves room for the NUL.
            std::vector<char> buf(mac_capacity() + 1);
            result_found_text(buf.data(), static_cast<int>(buf.size()));
            return kbi_return_text(n, buf.data());
        }
        return kbi_return_text(n, "");
    }
}

// The store of kr_global and _kr_global: 0, or the code (the error word
// set); a name that does not parse gives 3300 with the error word set only
// when raise is on.
int global_store(int32_t n, bool raise, int *result)
{
    *result = 0;
    std::string name, contents;
    // The comma expression reports the failure and then yields the non-zero code, which tells the
    // caller that the statement has already failed.
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc), rc;
    if (int rc = kbi_text_arg(kv_arg(n, 2), &contents)) return kbi_fail(rc), rc;
    int32_t attr;
    if (int rc = kbi_hcat_arg(n, 3, &attr)) return kbi_fail(rc), rc;
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) {
        // This is the one point where the two callers differ. With raise off the function returns
        // 0 and leaves 3300 in *result, so _kr_global returns it as a number; a bad argument, an
        // unknown attribute word or a read-only name stops both forms.
        if (raise) return kbi_fail(3300), 3300;
        *result = 3300;
        return 0;
    }
    if (kbi_name_settable(0, ref)) return 3300;
    // Cut to what the store holds: a characteristic's limit counts its NUL.
    const size_t limit = ref.kind == KBI_NAME_CHAR ? static_cast<size_t>(char_text_limit() - 1) : mac_capacity();
    const std::string text = cut(contents, limit);
    // The attribute word was checked whatever the kind, but r(), return() and e() are the ones
    // that take it; for the other kinds it has no effect.
    switch (ref.kind) {
    case KBI_NAME_PLAIN: mac_store(ref.name, text.c_str()); break;
    case KBI_NAME_R:
        ret_drop(ref.name);
        ret_set_macro(ref.name, text.c_str(), attr);
        break;
    case KBI_NAME_RETURN: retpend_set_macro(ref.name, text.c_str(), attr); break;
    case KBI_NAME_E:
        eret_drop(ref.name);
        eret_set_macro(ref.name, text.c_str(), attr);
        break;
    case KBI_NAME_S: sret_set_macro(ref.name, text.c_str()); break;
    case KBI_NAME_CHAR: char_set(ref.name, ref.charname, text.c_str()); break;
    // A parsed c() name was already refused by kbi_name_settable, and the remaining kinds have
    // their own cases.
    default: return kbi_fail(3300), 3300;
    }
    return 0;
}

void kbi_global(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_global()";
    if (n == 1) return global_read(n);
    int result;
    if (global_store(n, true, &result)) return;
    kbi_return_empty(n);
}

void kbi_global_rc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_global()";
    int result;
    if (global_store(n, false, &result)) return;
    kbi_return_real(n, static_cast<double>(result));
}

// kr_global_hcat (scalars false) and kr_numscalar_hcat (scalars true).
void hcat_query(int32_t n, bool scalars)
{
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    if (ref.kind < KBI_NAME_PLAIN || ref.kind > KBI_NAME_CHAR) return kbi_fail(3999);
    int32_t attr = ATTR_VISIBLE;
    // Other kinds carry no attribute and are not looked up, so a plain name gets the text of the
    // visible code even when no such macro or scalar exists.
    if (ref.kind == KBI_NAME_R || ref.kind == KBI_NAME_RETURN || ref.kind == KBI_NAME_E) {
        const int type = result_lookup(ref);
        // The type must match the built-in that asks: kr_global_hcat on a numeric r() result
        // passes the invalid code, although the result exists.
        attr = type == (scalars ? RESULT_NUMERIC : RESULT_STRING) ? result_found_attr() : ATTR_INVALID;
    }
    char buf[64];
    kbi_return_text(n, result_attr_text(buf, attr));
}

void kbi_global_hcat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_global_hcat()";
    hcat_query(n, false);
}

void kbi_numscalar_hcat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_numscalar_hcat()";
    hcat_query(n, true);
}

// Absence is reported by shape, not by an error: a name without a numeric value gives a 0 x 0 real
// matrix. Text results and text c() values count as absent, and s() names end there through the
// default case.
void numscalar_read(int32_t n)
{
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    double x = 0;
    bool found = false;
    switch (ref.kind) {
    case KBI_NAME_PLAIN: found = scalar_get_num(ref.name, &x, false) == 0; break;
    case KBI_NAME_R:
    case KBI_NAME_RETURN:
    case KBI_NAME_E:
        if (result_lookup(ref) == RESULT_NUMERIC) {
            x = result_found_value();
            found = true;
        }
        break;
    case KBI_NAME_C: {
        const char *text = nullptr;
        found = creturn_value(ref.name, &text, &x) == CRETURN_NUMBER;
        break;
    }
    // A characteristic raises an error here, unlike an s() name, which reads as 0 x 0.
    case KBI_NAME_CHAR: return kbi_fail(3300);
    default: break;
    }
    if (found) return kbi_return_real(n, x);
    KavuValue *r = kv_new_matrix(KV_REAL, 0, 0);
    if (!r) return;
    kv_builtin_return(n, r);
}

void kbi_numscalar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_numscalar()";
    if (n == 1) return numscalar_read(n);
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    KavuValue *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // The shape of the value selects the action: 1 x 1 stores and 0 x 0 removes. Both dimensions
    // must be 0 for removal, so 0 x 3 is refused with 3204 just as 1 x 2 is.
    const bool set = v->rows == 1 && v->cols == 1;
    if (!set && !(v->rows == 0 && v->cols == 0)) return kbi_fail(3204);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    int32_t attr;
    if (int rc = kbi_hcat_arg(n, 3, &attr)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    // Mode 1 refuses s() names along with c(); the error word is already set, hence the bare
    // return.
    if (kbi_name_settable(1, ref)) return;
    double x = 0;
    // A 0 x 0 value has no element to read, so preparing and reading it must stay behind this
    // test.
    if (set) {
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
        x = kbi_scalar_value(v);
    }
    switch (ref.kind) {
    case KBI_NAME_PLAIN:
        if (set) {
            if (scalar_define_num(ref.name, x)) return kbi_fail(3900);
        } else {
            scalar_define_str(ref.name, nullptr);
        }
        break;
    case KBI_NAME_R:
        // The drop serves both actions: removal ends with it, and a store then files the new
        // value. The e() and return() cases follow the same order, so when their store fails with
        // 3900 the former result has already been dropped.
        ret_drop(ref.name);
        if (set) ret_set_scalar(ref.name, x, attr);
        break;
    case KBI_NAME_RETURN:
        retpend_drop(ref.name);
        if (set && retpend_set_scalar(ref.name, x, attr)) return kbi_fail(3900);
        break;
    case KBI_NAME_E:
        eret_drop(ref.name);
        if (set && eret_set_scalar(ref.name, x, attr)) return kbi_fail(3900);
        break;
    // Characteristics arrive here, since they pass kbi_name_settable but cannot hold a scalar.
    default: return kbi_fail(3300);
    }
    kbi_return_empty(n);
}

void kbi_strscalar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_strscalar()";
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    if (n == 1) {
        kbi_name_ref ref;
        if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
        // Reading covers plain scalars and c() text. A stored result, a characteristic, a numeric
        // c() value or a scalar that cannot be read as a string falls through to the 0 x 0 string
        // matrix below.
        if (ref.kind == KBI_NAME_PLAIN) {
            strval sv = nullptr;
            if (scalar_get_strval(&sv, ref.name, false) == 0) {
                // The bytes are copied out by length before the strval is released, because
                // strval_data points into it.
                const std::string bytes(strval_data(sv), static_cast<size_t>(strval_length(sv)));
                strval_free(-1, sv);
                return kbi_return_text(n, bytes.data(), bytes.size());
            }
        } else if (ref.kind == KBI_NAME_C) {
            const char *text = nullptr;
            double x;
            if (creturn_value(ref.name, &text, &x) == CRETURN_TEXT) return kbi_return_text(n, text ? text : "");
        }
        KavuValue *r = kv_new_matrix(KV_STRING, 0, 0);
        if (!r) return;
        kv_builtin_return(n, r);
        return;
    }
    KavuValue *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    const bool set = v->rows == 1 && v->cols == 1;
    if (!set && !(v->rows == 0 && v->cols == 0)) return kbi_fail(3204);
    if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    if (kbi_name_settable(1, ref)) return;
    // kbi_name_settable lets most r() and e() names through, so this further test is what limits
    // storing to plain scalars.
    if (ref.kind != KBI_NAME_PLAIN) return kbi_fail(3300);
    if (!set) {
        scalar_define_str(ref.name, nullptr);
        return kbi_return_empty(n);
    }
    const kbi_text t = kbi_text_at(v, 0);
    const std::string bytes(t.p, static_cast<size_t>(t.n));
    // A text keeps its NUL; bytes with an embedded NUL make a binary value.
    const bool text = std::strlen(bytes.c_str()) == bytes.size();
    // The two forms count their length differently: "abc" is allocated as text with length 4, its
    // NUL included, while the three bytes a, NUL, b become a binary value of length 3.
    strval sv = text ? strval_alloc(-1, STRVAL_TEXT, static_cast<int64_t>(bytes.size()) + 1, bytes.c_str())
                     : strval_alloc(-1, STRVAL_BINARY, static_cast<int64_t>(bytes.size()), bytes.data());
    if (!sv) return kbi_fail(3900);
    // The code is kept until the strval has been released, so success and failure both free it.
    const int rc = scalar_define_str(ref.name, sv);
    strval_free(-1, sv);
    if (rc) return kbi_fail(3900);
    kbi_return_empty(n);
}

// Takes the bare name without the c( ) wrapping, as it does not go through kbi_name_parse. The
// type of the result follows the value: a number comes back real, text as a string, and anything
// else as "".
void kbi_c(int32_t n, int32_t)
{
    kv_vm.running_builtin = "c()";
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    const char *text = nullptr;
    double x = 0;
    const int k = creturn_value(name.c_str(), &text, &x);
    if (k == CRETURN_NUMBER) return kbi_return_real(n, x);
    kbi_return_text(n, k == CRETURN_TEXT && text ? text : "");
}

}  // namespace

// Each row gives the name, the function and the fewest and most arguments. The functions rely on
// these bounds: kbi_local, for one, treats any count other than 1 as a store and fetches argument
// 2. The null row marks the end.
const KavuBuiltinImpl kbi_family_names[] = {
    {"kr_local", kbi_local, 1, 2},
    {"kr_global", kbi_global, 1, 3},
    {"_kr_global", kbi_global_rc, 2, 3},
    {"kr_global_hcat", kbi_global_hcat, 1, 1},
    {"kr_numscalar", kbi_numscalar, 1, 3},
    {"kr_numscalar_hcat", kbi_numscalar_hcat, 1, 1},
    {"kr_strscalar", kbi_strscalar, 1, 2},
    {"c", kbi_c, 1, 1},
    {nullptr, nullptr},
};
