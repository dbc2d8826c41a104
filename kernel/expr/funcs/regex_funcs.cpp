// regexm(), regexr() and regexs() over the kernel's regular-expression
// engine, with one compiled program cached by its pattern text.
#include "kernel/expr/funcs/regex_funcs.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/text/disp.h"
#include "kernel/expr/strings/regex_engine.h"

// Runs the three regular-expression built-ins on one shared state: a compiled program, the pattern
// it came from, the last matched subject and two scratch buffers. A match copies its subject,
// because the program's startp and endp point into the matched text and regexs() reads them later.
// Compilation is skipped when the pattern text repeats. A replacement discards the subject, so
// subexpressions can be fetched only after a match. The h_ handlers move arguments and results
// between the evaluation stacks and these functions and free the strings they take. The shared
// state has no locking, so calls must not overlap.
regex_fn_state regex_fn;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

char *copy_text(const char *s)
{
    size_t n = std::strlen(s);
    char *c = static_cast<char *>(mem_alloc(n + 1));
    if (c)
        std::memcpy(c, s, n + 1);
    return c;
}

// The program for pattern: the cached one when the text is the same.
bool select_program(const char *pattern)
{
    if (regex_fn.prog && regex_fn.pattern && std::strcmp(regex_fn.pattern, pattern) == 0)
        return true;
    mem_free(regex_fn.prog);
    regex_fn.prog = nullptr;
    regex_prog *p = regex_compile(pattern);
    if (!p) {
        mem_free(regex_fn.pattern);
        regex_fn.pattern = nullptr;
        return false;
    }
    regex_fn.compiles++;
    regex_fn.prog = p;
    return true;
}

void remember_pattern(const char *pattern)
{
    if (regex_fn.pattern && std::strcmp(regex_fn.pattern, pattern) == 0)
        return;
    mem_free(regex_fn.pattern);
    // If the copy fails the pattern stays null, and the next call simply compiles again.
    regex_fn.pattern = copy_text(pattern);
}

void drop_subject()
{
    mem_free(regex_fn.subject);
    regex_fn.subject = nullptr;
}

// Requires a compiled program; a group counts only when both of its ends are set.
bool pair_set(int i) { return regex_fn.prog->startp[i] && regex_fn.prog->endp[i]; }

double out_of_range()
{
    // Raises the output level for the message and puts the caller's level back afterwards.
    uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    disp_kmcl_header();
    interp.output_level = LEVEL_ERROR;
    disp_text("invalid number, ");
    disp_text("outside of allowed range");
    disp_newline();
    interp.output_level = saved;
    return 1;
}

double retrieve(char *buffer, double mode)
{
    // Cleared first, so every failure leaves an empty string.
    buffer[0] = '\0';
    if (!regex_fn.prog || !regex_fn.subject) {
        disp_text("a regular expression match function must be ");
        disp_text("executed prior to retrieving a subexpression");
        disp_newline();
        return err_msg_arg("regexm", 26, 100);
    }
    // The group number arrives negated, and NaN fails this test as well. The fraction is dropped,
    // so -2.7 selects group 2; -10 passes here but is refused below, which leaves groups 0 to 9.
    if (!(mode >= -10 && mode <= 0))
        return out_of_range();
    int n = static_cast<int>(-mode);
    if (n >= 10 || !pair_set(n))
        return out_of_range();
    size_t len = static_cast<size_t>(regex_fn.prog->endp[n] - regex_fn.prog->startp[n]);
    std::memcpy(buffer, regex_fn.prog->startp[n], len);
    buffer[len] = '\0';
    return 0;
}

bool ensure_buffers()
{
    // Both buffers are allocated on first use and kept until regex_fn_clear. If one allocation
    // fails, the other buffer stays and a later call retries.
    if (!regex_fn.work)
        regex_fn.work = static_cast<char *>(mem_alloc(REGEX_FN_WORK_SIZE));
    if (!regex_fn.exbuf)
        regex_fn.exbuf = static_cast<char *>(mem_alloc(REGEX_FN_EXPR_SIZE + 1));
    return regex_fn.work && regex_fn.exbuf;
}

}  // namespace

// The null arguments select the action: neither text given means a query on the last program, a
// pattern alone means match, and both mean replace in buffer. Only the replacement reads mode as
// the capacity of buffer. A pattern that does not compile returns 0, the same as no match.
double bif_regexm(char *buffer, const char *pattern, const char *replacement, double mode)
{
    if (!pattern && !replacement) {
        // Counts the leading groups that are set, the whole match included, and stops at the first
        // gap. This query and the next must come before retrieve, which refuses such modes.
        if (std::fabs(mode + 101) < 0.01) {
            if (!regex_fn.prog)
                return 0;
            int n = 0;
            while (n < REGEX_NSUBEXP && pair_set(n))
                n++;
            return n;
        }
        // Gives the length of the longest group that is set, or 0 when there is none.
        if (std::fabs(mode + 110) < 0.01) {
            if (!regex_fn.prog)
                return 0;
            double longest = 0;
            for (int i = 0; i < REGEX_NSUBEXP; i++)
                if (pair_set(i))
                    longest = std::fmax(longest, static_cast<double>(regex_fn.prog->endp[i] - regex_fn.prog->startp[i]));
            return longest;
        }
        return retrieve(buffer, mode);
    }
    if (!pattern)
        return 0;
    if (!select_program(pattern))
        return 0;
    if (!replacement) {
        // Match: the subject is kept so that regexs() can take its parts.
        drop_subject();
        remember_pattern(pattern);
        // The match has to run on this copy, not on buffer, since the recorded group pointers must
        // outlive the caller's text.
        regex_fn.subject = copy_text(buffer);
        if (!regex_fn.subject)
            return 0;
        return regex_exec(regex_fn.prog, regex_fn.subject) ? 1 : 0;
    }
    // Replace the first match.
    drop_subject();
    remember_pattern(pattern);
    if (!ensure_buffers())
        return 0;
    if (!regex_exec(regex_fn.prog, buffer))
        return 0;
    int64_t capacity = static_cast<int64_t>(mode);
    const char *ms = regex_fn.prog->startp[0];
    const char *me = regex_fn.prog->endp[0];
    // Too little room before the match starts leaves buffer untouched. Passing this test also
    // means capacity is at least 3, so the cut below cannot make n negative.
    if (ms - buffer >= capacity - 2)
        return 0;
    // Assemble in the work buffer, never past its end.
    int64_t room = REGEX_FN_WORK_SIZE - 1, n = 0;
    // Clips each piece to the space left, so an overlong result is shortened rather than refused.
    auto put = [&](const char *p, int64_t len) {
        if (len > room - n)
            len = room - n;
        if (len > 0) {
            std::memcpy(regex_fn.work + n, p, static_cast<size_t>(len));
            n += len;
        }
    };
    // Head, replacement and tail are joined outside buffer because the tail still lies in it.
    // Replacing the "at" matched at offset 1 of "cat hat" with "og" joins "c", "og" and " hat".
    // The replacement is copied literally, with no group references expanded.
    put(buffer, ms - buffer);
    put(replacement, static_cast<int64_t>(std::strlen(replacement)));
    put(me, static_cast<int64_t>(std::strlen(me)));
    if (n > capacity - 1)
        n = capacity - 1;
    std::memcpy(buffer, regex_fn.work, static_cast<size_t>(n));
    buffer[n] = '\0';
    return 0;
}

double regex_fn_subexpression(char *buffer, double n)
{
    return retrieve(buffer, -n);
}

// Casting away const is sound because the match path only copies from its buffer. The own flags
// tell which C strings were made for this call and must be freed here.
double bif_regex(int, strval s, strval re)
{
    int own_s = 0, own_re = 0;
    const char *cs = strval_cstr(s, &own_s);
    if (!cs)
        return 0;
    const char *cre = strval_cstr(re, &own_re);
    double r = cre ? bif_regexm(const_cast<char *>(cs), cre, nullptr, -100) : 0;
    if (own_s)
        mem_free(const_cast<char *>(cs));
    if (own_re)
        mem_free(const_cast<char *>(cre));
    return r;
}

strval bif_regexr(int k, strval s1, strval re, strval s2)
{
    if (!ensure_buffers())
        return strval_make(k, STRVAL_TEXT, 1, nullptr);
    // Subjects longer than REGEX_FN_EXPR_TEXT are cut, so a match beyond that point is not found.
    int64_t len = strval_length(s1);
    if (len >= REGEX_FN_EXPR_TEXT)
        len = REGEX_FN_EXPR_TEXT;
    std::memcpy(regex_fn.exbuf, strval_data(s1), static_cast<size_t>(len));
    regex_fn.exbuf[len] = '\0';
    int own_re = 0, own_s2 = 0;
    const char *cre = strval_cstr(re, &own_re);
    const char *cs2 = strval_cstr(s2, &own_s2);
    strval r;
    if (!cre || !cs2) {
        r = strval_make(k, STRVAL_TEXT, 1, nullptr);
    } else {
        // The return value is not needed: without a match, or with a bad pattern, exbuf still
        // holds the subject, and that becomes the result.
        bif_regexm(regex_fn.exbuf, cre, cs2, static_cast<double>(REGEX_FN_EXPR_SIZE));
        regex_fn.exbuf[REGEX_FN_EXPR_TEXT] = '\0';
        size_t n = std::strlen(regex_fn.exbuf);
        r = strval_make(k, STRVAL_TEXT, static_cast<int64_t>(n) + 1, regex_fn.exbuf);
    }
    if (own_re)
        mem_free(const_cast<char *>(cre));
    if (own_s2)
        mem_free(const_cast<char *>(cs2));
    return r;
}

// A failed retrieval still yields a string, an empty one; the error code from retrieve is dropped.
strval bif_regexs(int k, double n)
{
    if (!ensure_buffers())
        return strval_make(k, STRVAL_TEXT, 1, nullptr);
    regex_fn.exbuf[0] = '\0';
    regex_fn_subexpression(regex_fn.exbuf, n);
    regex_fn.exbuf[REGEX_FN_EXPR_TEXT] = '\0';
    size_t len = std::strlen(regex_fn.exbuf);
    return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(len) + 1, regex_fn.exbuf);
}

void regex_fn_clear()
{
    mem_free(regex_fn.prog);
    mem_free(regex_fn.pattern);
    mem_free(regex_fn.subject);
    mem_free(regex_fn.work);
    mem_free(regex_fn.exbuf);
    // Resetting the whole state removes the freed pointers, so the next call starts with no
    // program and allocates its buffers anew.
    regex_fn = regex_fn_state{};
}

namespace {

// regexm(s, re): S 2 -> 0, N 0 -> 1.
int h_regexm(expr_frame *f, const int32_t *)
{
    int k = f->e->pool_id;
    // The first argument is on top of the stack, the later ones below it.
    strval s = f->s[0], re = f->s[-1];
    f->s -= 2;
    double r = bif_regex(k, s, re);
    strval_free(k, s);
    strval_free(k, re);
    *++f->n = r;
    return 0;
}

// regexr(s1, re, s2): S 3 -> 1.
int h_regexr(expr_frame *f, const int32_t *)
{
    int k = f->e->pool_id;
    strval s1 = f->s[0], re = f->s[-1], s2 = f->s[-2];
    strval r = bif_regexr(k, s1, re, s2);
    strval_free(k, s1);
    strval_free(k, re);
    strval_free(k, s2);
    // The slots are cleared before the failure return, which leaves the stack pointer where it
    // was, so no freed string remains reachable through them.
    f->s[0] = f->s[-1] = f->s[-2] = nullptr;
    if (!r)
        return 1;
    f->s -= 2;
    *f->s = r;
    return 0;
}

// regexs(n): N 1 -> 0, S 0 -> 1.
int h_regexs(expr_frame *f, const int32_t *)
{
    int k = f->e->pool_id;
    double n = *f->n--;
    strval r = bif_regexs(k, n);
    // On failure the number has been popped but nothing is pushed on the string stack.
    if (!r)
        return 1;
    *++f->s = r;
    return 0;
}

}  // namespace

void regex_fn_install()
{
    expr_builtin_register(OP_regexm, h_regexm);
    expr_builtin_register(OP_regexr, h_regexr);
    expr_builtin_register(OP_regexs, h_regexs);
}
