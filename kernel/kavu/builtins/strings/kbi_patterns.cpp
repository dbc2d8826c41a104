// Structure in byte strings: tokens by the command language's tokeniser,
// regular expressions through the engine and state the expression
// functions use, wildcard matching, substitution of substrings and words,
// name abbreviation, Soundex codes and names made from text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/regex_funcs.h"
#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/expr/strings/regex_engine.h"

namespace {

// Finds the common shape: the largest row and column counts, which every operand must fit, or
// 3200. Null entries are ignored, so substitute() can list its optional count without a test. The
// outputs are written only on success.
int conformed(std::initializer_list<const KavuValue *> ops, int64_t *rows, int64_t *cols)
{
    int64_t r = 0, c = 0;
    for (const KavuValue *v : ops)
        if (v) {
            r = std::max(r, v->rows);
            c = std::max(c, v->cols);
        }
    for (const KavuValue *v : ops)
        if (v && !kv_c_conformable(r, c, v)) return 3200;
    *rows = r;
    *cols = c;
    return 0;
}

// Skips the return for a null r, so a failed allocation can be passed on.
void answer(int32_t n, KavuValue *r)
{
    if (r) kv_builtin_return(n, r);
}

// ---- tokens ----------------------------------------------------------------

// One token of text at the context's position: its bytes into out. False
// at the end of the text.
bool next_token(parse_ctx *ctx, const char *text, const char *parse, std::string &out)
{
    // An empty token marks the end. The context carries the position from one call to the next, so
    // any branch that takes bytes beyond tok must move ctx->position itself.
    const char *tok = tok_next(ctx, parse);
    if (!tok[0]) return false;
    const char *p = ctx->token_start;
    // The quote is looked for both in the token and at its start in the text, where a compound
    // quote opens with two characters.
    if (tok[0] == '"' && (*p == '"' || (p[0] == '`' && p[1] == '"'))) {
        // A quoted token: its end found again in the text itself.
        const bool compound = p[0] == '`';
        const char *end = tok_quoted_end(p);
        const char *body = p + (compound ? 2 : 1);
        // An unclosed quote takes everything up to the end of the text and moves the position
        // there, so the following call finds no more.
        if (!end) {
            out.assign(body);
            ctx->position = const_cast<char *>(body + std::strlen(body));
        } else {
            // end lies just past the closing quote. For "a b" in plain quotes it is 5 bytes from
            // p, and 5 - 1 - 1 leaves the 3 bytes inside; compound quotes take 2 bytes on each
            // side.
            out.assign(body, static_cast<size_t>(end - body - (compound ? 2 : 1)));
            ctx->position = const_cast<char *>(end);
        }
        return true;
    }
    // A token shorter than PARSE_TOKEN_MAX is complete in tok. One that reaches the limit may have
    // been cut, so its end is looked for again in the text, at the next character of parse or the
    // terminating NUL.
    const size_t n = std::strlen(tok);
    if (n < static_cast<size_t>(PARSE_TOKEN_MAX)) {
        out.assign(tok, n);
        return true;
    }
    // A run longer than the token buffer is taken whole from the text.
    const char *e = ctx->position;
    while (*e && !std::strchr(parse, *e)) ++e;
    out.assign(p, static_cast<size_t>(e - p));
    ctx->position = const_cast<char *>(e);
    (void)text;
    return true;
}

void kbi_tokens(int32_t n, int32_t)
{
    kv_vm.running_builtin = "tokens()";
    if (kbi_arity(n, 1, 2)) return;
    // Both arguments are checked by the same loop, since the text and the parsing characters must
    // each be one string.
    for (int32_t k = 1; k <= n; ++k)
        if (int rc = kbi_need_string_scalar(kv_arg(n, k))) return kbi_fail(rc);
    const kbi_text st = kbi_text_at(kv_arg(n, 1), 0);
    // A private copy, because the context is given a writable pointer and keeps pointing into it
    // until the last token is read.
    std::string text(st.p, static_cast<size_t>(st.n));
    std::string parse = " ";
    if (n == 2) {
        const kbi_text pt = kbi_text_at(kv_arg(n, 2), 0);
        parse.assign(pt.p, strnlen(pt.p, static_cast<size_t>(pt.n)));
    }
    // A context of its own: the command line's context is left as it is.
    static parse_ctx ctx;
    // The tokens are gathered first because the row can be allocated only once their number is
    // known. Text without tokens gives a 1 x 0 row.
    std::vector<std::string> toks;
    std::string one;
    parse_ctx_point(&ctx, text.data());
    while (next_token(&ctx, text.c_str(), parse.c_str(), one)) toks.push_back(one);
    KavuValue *r = kbi_new_strings(1, static_cast<int64_t>(toks.size()));
    if (!r) return;
    for (size_t k = 0; k < toks.size(); ++k)
        if (!kbi_put_text(r, static_cast<int64_t>(k), toks[k].data(), static_cast<int64_t>(toks[k].size())))
            return (void)kv_free_value(r);
    answer(n, r);
}

// ---- regular expressions ---------------------------------------------------

void kbi_regexm(int32_t n, int32_t)
{
    kv_vm.running_builtin = "regexm()";
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *re = kv_arg(n, 2);
    // Both values are checked before either type, so a missing value is reported ahead of a wrong
    // type in the other argument.
    for (KavuValue *v : {s, re})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : {s, re})
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = conformed({s, re}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(rows, cols);
    if (!r) return;
    std::string text, pattern;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text t = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const kbi_text e = kbi_text_at(re, kv_c_index(rows, cols, i, j, re));
            text.assign(t.p, static_cast<size_t>(t.n));
            pattern.assign(e.p, static_cast<size_t>(e.n));
            // Each call replaces the state in the shared engine. After a matrix call, regexs()
            // therefore sees the match of the last cell, bottom right, and not that of an earlier
            // one.
            kv_real(r)[i * cols + j] = bif_regexm(text.data(), pattern.c_str(), nullptr, -100);
        }
    answer(n, r);
}

// s with the first match of the pattern replaced by t: the shared engine
// matches (keeping its program), the text is assembled here with 64-bit
// lengths, and the matched text is forgotten as after any replacement.
// False with 3900 set when the result is longer than an element holds.
bool regex_replace_one(std::string &text, const std::string &pattern, kbi_text t, std::string &out)
{
    // Starts as a copy, so a text without a match comes back unchanged.
    out = text;
    const bool hit = bif_regexm(text.data(), pattern.c_str(), nullptr, -100) == 1;
    if (hit && regex_fn.prog && regex_fn.subject) {
        const char *base = regex_fn.subject;
        // The match bounds are pointers into the engine's own subject string, so offsets are
        // measured from there and not from text.
        const int64_t ms = regex_fn.prog->startp[0] - base, me = regex_fn.prog->endp[0] - base;
        const int64_t tail = static_cast<int64_t>(std::strlen(base + me));
        // For "abcXdef" with X matched and a two-byte t, ms = 3, me = 4 and tail = 3, so len = 8.
        // The sum is checked against the limit before any bytes are assembled.
        const int64_t len = ms + t.n + tail;
        if (len > KBI_STR_MAX) {
            mem_free(regex_fn.subject);
            regex_fn.subject = nullptr;
            kv_error_msg(3900, "unable to allocate string");
            return false;
        }
        out.assign(base, static_cast<size_t>(ms));
        // The replacement ends at its first NUL, so the result may be shorter than len, which is
        // an upper bound.
        out.append(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
        out.append(base + me, static_cast<size_t>(tail));
    }
    // Must follow the assembly above, because base points into this block. Clearing the pointer
    // keeps later calls from using freed memory.
    mem_free(regex_fn.subject);
    regex_fn.subject = nullptr;
    return true;
}

void kbi_regexr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "regexr()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *re = kv_arg(n, 2), *t = kv_arg(n, 3);
    for (KavuValue *v : {s, re, t})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : {s, re, t})
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = conformed({s, re, t}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    std::string text, pattern, out;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text st = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const kbi_text e = kbi_text_at(re, kv_c_index(rows, cols, i, j, re));
            const kbi_text tt = kbi_text_at(t, kv_c_index(rows, cols, i, j, t));
            // The text is cut at its first NUL, which matches the strlen() that measures the tail
            // during replacement.
            text.assign(st.p, strnlen(st.p, static_cast<size_t>(st.n)));
            pattern.assign(e.p, static_cast<size_t>(e.n));
            // Either failure abandons the whole result, so r is freed here; it has not been handed
            // to the caller yet.
            if (!regex_replace_one(text, pattern, tt, out) ||
                !kbi_put_text(r, i * cols + j, out.data(), static_cast<int64_t>(out.size())))
                return (void)kv_free_value(r);
        }
    answer(n, r);
}

// Subexpression k of the last match, with the engine's messages when
// there is none.
bool put_subexpression(KavuValue *r, int64_t at, double k)
{
    // This query's answer sizes the buffer, with one byte added for the terminating NUL, so
    // regex_fn_subexpression has room for what it writes.
    const int64_t longest = static_cast<int64_t>(bif_regexm(nullptr, nullptr, nullptr, -110));
    std::string buf(static_cast<size_t>(longest) + 1, '\0');
    regex_fn_subexpression(buf.data(), k);
    return kbi_put_cstr(r, at, buf.c_str());
}

void kbi_regexs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "regexs()";
    if (kbi_arity(n, 0, 1)) return;
    // With an argument, one subexpression comes back as a single string; without one, all of them
    // come back as a row. Both forms read what an earlier match left in the shared state.
    if (n == 1) {
        KavuValue *a = kv_arg(n, 1);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
        const double x = kbi_scalar_value(a);
        KavuValue *r = kbi_new_strings(1, 1);
        if (!r) return;
        // The number is truncated toward zero, so 1.9 asks for subexpression 1.
        if (!put_subexpression(r, 0, std::trunc(x))) return (void)kv_free_value(r);
        return answer(n, r);
    }
    int64_t count = static_cast<int64_t>(bif_regexm(nullptr, nullptr, nullptr, -101));
    // At least one element is produced, so subexpression 0 is asked for even when the count is
    // below 1.
    if (count < 1) count = 1;
    KavuValue *r = kbi_new_strings(1, count);
    if (!r) return;
    for (int64_t k = 0; k < count; ++k)
        if (!put_subexpression(r, k, static_cast<double>(k))) return (void)kv_free_value(r);
    answer(n, r);
}

// ---- wildcards and substitution -------------------------------------------

void kbi_strmatch(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strmatch()";
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *p = kv_arg(n, 2);
    for (KavuValue *v : {s, p})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : {s, p})
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = conformed({s, p}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(rows, cols);
    if (!r) return;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text t = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const kbi_text q = kbi_text_at(p, kv_c_index(rows, cols, i, j, p));
            // Identical bytes count as a match without running the matcher, which also covers a
            // text and a pattern that are both empty.
            const bool same = t.n == q.n && std::memcmp(t.p, q.p, static_cast<size_t>(t.n)) == 0;
            kv_real(r)[i * cols + j] = same || ustr_wildcard_match(t.p, t.n, q.p, q.n) ? 1 : 0;
        }
    answer(n, r);
}

// Shared body of subinstr() and subinword(); word is passed on to bif_subinstr. The arity check
// sits here, after the callers have set the name.
void substitute(int32_t n, int word)
{
    if (kbi_arity(n, 3, 4)) return;
    KavuValue *s = kv_arg(n, 1), *from = kv_arg(n, 2), *to = kv_arg(n, 3), *cnt = n > 3 ? kv_arg(n, 4) : nullptr;
    for (KavuValue *v : {s, from, to}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    }
    if (cnt) {
        if (int rc = kbi_need_value(cnt)) return kbi_fail(rc);
        if (int rc = kbi_need_real(cnt)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(cnt)) return kbi_fail(rc);
    }
    int64_t rows, cols;
    // The optional count conforms like the other operands, so it may differ from cell to cell.
    if (int rc = conformed({s, from, to, cnt}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text st = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const kbi_text ft = kbi_text_at(from, kv_c_index(rows, cols, i, j, from));
            const kbi_text tt = kbi_text_at(to, kv_c_index(rows, cols, i, j, to));
            double c = cnt ? kbi_real_flat(cnt, kv_c_index(rows, cols, i, j, cnt)) : MATH_MISSING;
            // Missing values are not below MATH_MISSING, so a missing or absent count passes
            // through unchanged. An ordinary count is truncated and kept from going negative: 2.7
            // becomes 2, and -3 becomes 0.
            if (c < MATH_MISSING) c = std::max(0.0, std::trunc(c));
            const int64_t at = i * cols + j;
            // With nothing to look for, nothing to look in or no replacements allowed, the text is
            // copied byte for byte and the conversions below are avoided.
            if (ft.n == 0 || st.n == 0 || c == 0) {
                if (!kbi_put_text(r, at, st.p, st.n)) return (void)kv_free_value(r);
                continue;
            }
            strval sv = kbi_to_strval(st), fv = kbi_to_strval(ft), tv = kbi_to_strval(tt);
            // A failed conversion leaves out null, and the call to kbi_put_strval then settles
            // whether the loop goes on.
            strval out = sv && fv && tv ? bif_subinstr(-1, sv, fv, tv, c, word) : nullptr;
            // Stored before the three inputs are released, and sv is passed as well, so it must
            // still be alive at this point. The frees run before ok is tested, so the failure path
            // does not leak them.
            const bool ok = kbi_put_strval(r, at, out, sv);
            strval_free(-1, sv);
            strval_free(-1, fv);
            strval_free(-1, tv);
            if (!ok) return (void)kv_free_value(r);
        }
    answer(n, r);
}
void kbi_subinstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "subinstr()";
    substitute(n, 0);
}
void kbi_subinword(int32_t n, int32_t)
{
    kv_vm.running_builtin = "subinword()";
    substitute(n, 1);
}

// ---- names -----------------------------------------------------------------

void kbi_abbrev(int32_t n, int32_t)
{
    kv_vm.running_builtin = "abbrev()";
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *w = kv_arg(n, 2);
    for (KavuValue *v : {s, w})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // Both arguments must be in array form, because the loop reads w directly through kv_real.
    for (KavuValue *v : {s, w})
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_real(w)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = conformed({s, w}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    std::string text;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text t = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const double x = kv_real(w)[kv_c_index(rows, cols, i, j, w)];
            const int64_t at = i * cols + j;
            bool ok;
            // An empty name or a missing width means no shortening, and the element is copied
            // whole.
            if (t.n == 0 || kbi_missing(x)) {
                ok = kbi_put_text(r, at, t.p, t.n);
            } else {
                // The lookup takes a C string, so the name ends at its first NUL.
                text.assign(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
                ok = kbi_put_cstr(r, at, ts_varname_lookup(text.c_str(), kbi_pos_bytes(x)));
            }
            if (!ok) return (void)kv_free_value(r);
        }
    answer(n, r);
}

// Rewrites through an expression-layer routine of one text.
template <class F>
void rewrite_strval(int32_t n, KavuValue *s, F f)
{
    // Converts one element, lets f work on it and copies the answer into out. The bytes must be
    // copied before r is freed.
    kbi_map_strings(n, s, [&](kbi_text t, std::string &out) {
        strval sv = kbi_to_strval(t);
        if (!sv) return false;
        strval r = f(sv);
        if (r) out.assign(strval_data(r), static_cast<size_t>(strval_length(r)));
        // f may return its own argument; the comparison keeps that block from being freed twice.
        if (r != sv) strval_free(-1, r);
        strval_free(-1, sv);
        // False means that f gave no result and out was not written.
        return r != nullptr;
    });
}

// Both Soundex built-ins run through here and differ only in nara, which goes to bif_soundex
// unchanged.
void soundex(int32_t n, int nara)
{
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    rewrite_strval(n, s, [nara](strval v) { return bif_soundex(-1, v, nara); });
}
void kbi_soundex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "soundex()";
    soundex(n, 0);
}
void kbi_soundex_nara(int32_t n, int32_t)
{
    kv_vm.running_builtin = "soundex_nara()";
    soundex(n, 1);
}

// Turns each text into a name through bif_strtoname, with an optional second argument that
// switches the prefix.
void kbi_strtoname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strtoname()";
    if (kbi_arity(n, 1, 2)) return;
    // Without a second argument the prefix is on.
    bool prefix = true;
    if (n == 2) {
        KavuValue *p = kv_arg(n, 2);
        if (int rc = kbi_need_real(p)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(p)) return kbi_fail(rc);
        const double x = kbi_scalar_value(p);
        // Only the low byte of the converted number counts: 1 and 257 switch the prefix on, while
        // 0 and 256 switch it off. A missing value switches it off too.
        prefix = !kbi_missing(x) && kbi_pos_bytes(x) % 256 != 0;
    }
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    rewrite_strval(n, s, [prefix](strval v) { return bif_strtoname(-1, v, prefix ? 1.0 : 0.0); });
}

}  // namespace

// The null pair at the end marks where the table stops, so new entries go before it.
const KavuBuiltinImpl kbi_family_patterns[] = {
    {"tokens", kbi_tokens},       {"regexm", kbi_regexm},         {"regexr", kbi_regexr},
    {"regexs", kbi_regexs},       {"strmatch", kbi_strmatch},     {"subinstr", kbi_subinstr},
    {"subinword", kbi_subinword}, {"abbrev", kbi_abbrev},         {"soundex", kbi_soundex},
    {"soundex_nara", kbi_soundex_nara}, {"strtoname", kbi_strtoname},
    {nullptr, nullptr},
};
