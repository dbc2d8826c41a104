// Unicode regular expressions through the one matcher that the expression
// functions of the same names use, so that a match made by either
// language is what ustrregexs() reads next.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Matches, reads groups and replaces, element by element, with pattern, replacement and case
// argument either scalar or shaped like the text. The state that outlives a call is uni.matcher:
// ustrregexm() compiles a pattern, sets the text and searches, and ustrregexs() later reads groups
// from whatever match the matcher holds. The order of calls therefore matters, and after a matrix
// call the matcher is left at the last element processed. ustrregexrf() and ustrregexra() share
// replace and differ only in its all argument.
int need_string_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_string(v);
}

// The case flag of element k: a noc that is not 0 (missing too).
uint32_t case_flag(const KavuValue *noc, int64_t k)
{
    // noc is null when the caller left the argument out, which means case counts.
    return noc && kbi_real_flat(noc, kbi_same_index(noc, k)) != 0 ? UNI_REGEX_NOCASE : 0;
}

void kbi_ustrregexm(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrregexm()";
    if (kbi_arity(n, 2, 3)) return;
    KavuValue *s = kv_arg(n, 1), *re = kv_arg(n, 2), *noc = n > 2 ? kv_arg(n, 3) : nullptr;
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    if (int rc = need_string_arg(re)) return kbi_fail(rc);
    if (noc) {
        if (int rc = kbi_need_value(noc)) return kbi_fail(rc);
        if (int rc = kbi_need_real(noc)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_same_or_scalar(s, re)) return kbi_fail(rc);
    if (noc)
        if (int rc = kbi_need_same_or_scalar(s, noc)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k), e = kbi_text_at(re, kbi_same_index(re, k));
        // Three answers are possible: 1 for a match, 0 for none, and -1 when the pattern or the
        // text is refused.
        double v = -1;
        // The pattern must be compiled before the text is set, and the && keeps that order and
        // skips the text after a failed compile.
        if (uni_regex_compile(e.p, static_cast<int32_t>(e.n), case_flag(noc, k)) == 0 &&
            uni_regex_set_text(t.p, static_cast<int32_t>(t.n)) == 0) {
            UErrorCode err = U_ZERO_ERROR;
            // find(0, err) searches from the start of the text and accepts a match anywhere in it,
            // not only one covering the whole text.
            v = uni.matcher->find(0, err) && U_SUCCESS(err) ? 1 : 0;
        }
        kv_real(r)[k] = v;
    }
    kv_builtin_return(n, r);
}

void kbi_ustrregexs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrregexs()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *g = kv_arg(n, 1);
    if (int rc = kbi_need_value(g)) return kbi_fail(rc);
    if (int rc = kbi_need_real(g)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(g->rows, g->cols);
    if (!r) return;
    for (int64_t k = 0, m = g->rows * g->cols; k < m; ++k) {
        const double x = kbi_real_flat(g, k);
        // Without a matcher there is no match to read, and the element stays as created.
        if (x <= -2147483649.0 || !uni.matcher) continue;
        const int32_t group = kbi_pos_unicode(x);
        if (group < 0) continue;
        UErrorCode err = U_ZERO_ERROR;
        // Group 0 is the whole match. ICU reports an error when there is no current match or no
        // such group: asking for group 3 of a pattern with 2 leaves an empty-handed element, not a
        // failed call.
        const icu::UnicodeString u = uni.matcher->group(group, err);
        if (U_FAILURE(err)) continue;
        int32_t len = -1;
        char *out = uni_to_utf8(u, &len);
        // The buffer is passed on to kbi_put_layer and not touched again here.
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void replace(int32_t n, int all)
{
    if (kbi_arity(n, 3, 4)) return;
    KavuValue *s = kv_arg(n, 1), *re = kv_arg(n, 2), *rep = kv_arg(n, 3), *noc = n > 3 ? kv_arg(n, 4) : nullptr;
    // Types are checked in argument order, so the first wrong argument decides the error.
    for (KavuValue *v : {s, re, rep})
        if (int rc = need_string_arg(v)) return kbi_fail(rc);
    if (noc) {
        if (int rc = kbi_need_value(noc)) return kbi_fail(rc);
        if (int rc = kbi_need_real(noc)) return kbi_fail(rc);
    }
    // noc may be null in this list, hence the test before the shape check.
    for (KavuValue *v : {re, rep, noc})
        if (v)
            if (int rc = kbi_need_same_or_scalar(s, v)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k), e = kbi_text_at(re, kbi_same_index(re, k)),
                       p = kbi_text_at(rep, kbi_same_index(rep, k));
        int32_t len = -1;
        // This routine takes the case choice as a yes or no, while uni_regex_compile takes the
        // flag bits, so the flag is compared with 0.
        char *out = uni_regex_replace(t.p, static_cast<int32_t>(t.n), e.p, static_cast<int32_t>(e.n), p.p,
                                      static_cast<int32_t>(p.n), all, case_flag(noc, k) != 0, &len);
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrregexrf(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrregexrf()";
    replace(n, 0);
}
void kbi_ustrregexra(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrregexra()";
    replace(n, 1);
}

}  // namespace

// The null pair closes the table; rows added after it would not belong to the list.
const KavuBuiltinImpl kbi_family_uregex[] = {
    {"ustrregexm", kbi_ustrregexm},
    {"ustrregexs", kbi_ustrregexs},
    {"ustrregexrf", kbi_ustrregexrf},
    {"ustrregexra", kbi_ustrregexra},
    {nullptr, nullptr},
};
