// Whole-matrix services and the stripe services of matrix results.
#include "kernel/matrix/ops/mat_ops.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/core/break_poll.h"

// Resolves class-qualified names to object kinds and then moves, copies, drops or names the
// objects found under them. A matrix is stored as separate objects, its data, a row stripe and a
// column stripe, so the whole-matrix functions here keep the three in step. The functions split a
// name first and then address the store by bare name plus kind. Those that need the current matrix
// class set matst.matrix_class and leave it set, so a caller cannot count on its earlier value.
// Stripes that must not overwrite their own source are built or parked under the scratch name.
const char MAT_SCRATCH_NAME[] = "1<>2";

namespace {

struct qualified_ref {
    char letter;
    std::string name;
    mat_kinds k;
};

// A null or empty string gives class m with an empty name. "rA" gives letter r, name "A" and the
// kinds 23, 24 and 20.
qualified_ref split(const char *q)
{
    qualified_ref r;
    r.letter = q && q[0] ? q[0] : 'm';
    r.name = q && q[0] ? q + 1 : "";
    r.k = mat_kinds_of(r.letter);
    return r;
}

// Repeats the lookup after each free until nothing of that name and kind is left, so duplicates go
// too.
void free_all(const char *name, int kind)
{
    void *p;
    while ((p = nobj_find_payload(name, kind)) != nullptr) nobj_free(p);
}

}  // namespace

mat_kinds mat_kinds_of(char letter)
{
    switch (letter) {
    case 'm': return {MAT_CLASS_GLOBAL, 10, 11, NOBJ_SCALAR};
    case 'r': return {MAT_CLASS_R, 23, 24, 20};
    case 'e': return {MAT_CLASS_E, 28, 29, 25};
    default: {
        // These kinds follow the running program level, so the same qualified name addresses other
        // objects at another level. With local_kind 1 the rows are kind 257, the columns 321 and
        // the scalar 65.
        const int L = interp.local_kind;
        return {L + MAT_RETPEND_OFFSET, L + 256, L + 320, L + 64};
    }
    }
}

std::string mat_subject(const char *qualified)
{
    const qualified_ref r = split(qualified);
    // snprintf cuts a longer subject to 299 characters.
    char buf[300];
    switch (r.letter) {
    case 'm': std::snprintf(buf, sizeof buf, "%s %s", "matrix", r.name.c_str()); break;
    case 'r': std::snprintf(buf, sizeof buf, "%s r(%s)", "matrix", r.name.c_str()); break;
    case 'e': std::snprintf(buf, sizeof buf, "%s e(%s)", "matrix", r.name.c_str()); break;
    default: std::snprintf(buf, sizeof buf, "%s return(%s)", "matrix", r.name.c_str()); break;
    }
    return buf;
}

// names must have room for count strings. Equal result names are not refused here; the callers
// settle which result wins.
int mat_parse_results_from(int count, std::string *names, std::string *A, matrix_handle *h)
{
    parse_ctx *tk = &interp.parse;
    for (int k = 0; k < count; ++k) {
        names[k] = tok_next(tk, TOK_SEP_COMMAND);
        if (int rc = mat_name_check(names[k].c_str(), true)) return rc;
        if (int rc = name_check_reserved(names[k].c_str())) return rc;
    }
    if (std::strcmp(tok_next(tk, TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    *A = tok_next(tk, TOK_SEP_COMMAND);
    // The lookup below takes no class argument, so the class is set first.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (int rc = mat_find_checked(A->c_str(), h)) return rc;
    if (tok_next(tk, TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    return 0;
}

int mat_not_found(const char *name)
{
    err_print("matrix ");
    return err_not_found(name);
}

void mat_drop_with_stripes(const char *name, int matrix_kind)
{
    free_all(name, matrix_kind);
    // A negative kind means that this matrix kind has no such companion, and the step is skipped.
    const int rk = mat_row_stripe_kind(matrix_kind), ck = mat_col_stripe_kind(matrix_kind);
    if (rk >= 0) ms_drop(name, rk, 0);
    if (ck >= 0) ms_drop(name, ck, 0);
    const int sk = mat_scalar_kind(matrix_kind);
    if (sk >= 0) free_all(name, sk);
}

// Renames the existing objects and changes their kinds, so no matrix data is copied.
int mat_move(const char *dst, const char *src, int replace)
{
    // Without this return, the drop of dst below would free the source itself.
    if (std::strcmp(dst, src) == 0) return 0;
    const qualified_ref d = split(dst), s = split(src);
    void *m = nobj_find_payload(s.name.c_str(), s.k.matrix);
    ms_stripe *rows = ms_find_stripe(s.name.c_str(), s.k.rows);
    ms_stripe *cols = ms_find_stripe(s.name.c_str(), s.k.cols);
    // Nothing is dropped until the source is known to be whole.
    if (!m || !rows || !cols) return mat_not_found(s.name.c_str());
    if (!replace && nobj_find_payload(d.name.c_str(), d.k.matrix)) return err_name_msg(3, mat_subject(dst).c_str());
    // This frees the target's name and kinds before the source's objects take them over.
    mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
    nobj_rename(m, d.name.c_str());
    nobj_set_kind(m, d.k.matrix);
    if (int rc = ms_move_kind(rows, d.k.rows)) return rc;
    if (int rc = ms_rename(rows, d.name.c_str())) return rc;
    if (int rc = ms_move_kind(cols, d.k.cols)) return rc;
    return ms_rename(cols, d.name.c_str());
}

int mat_copy(const char *dst, const char *src, int replace)
{
    if (std::strcmp(dst, src) == 0) return 0;
    const qualified_ref d = split(dst), s = split(src);
    if (replace) mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
    if (!nobj_find_payload(s.name.c_str(), s.k.matrix)) return mat_not_found(s.name.c_str());
    if (!nobj_copy(d.name.c_str(), d.k.matrix, s.name.c_str(), s.k.matrix, 0)) return 950;
    const int sk = mat_scalar_kind(d.k.matrix);
    // With replace the scalar is already gone; this covers a copy made without it.
    if (sk >= 0) free_all(d.name.c_str(), sk);
    if (ms_copy_both(dst, src, 1)) {
        // A matrix is not left behind without both its stripes.
        mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
        return 950;
    }
    return 0;
}

// Expands the matrix into buffer and stores it again under its own name. A matrix already in full
// storage returns early and leaves buffer untouched.
int mat_make_full(const char *name, double *buffer)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name, &h) || h.rows == 0 || h.cols == 0) return mat_not_found(name);
    if (h.storage == MAT_FULL) return 0;
    const int64_t ms = ksettings.matsize;
    // The buffer is laid out for matsize in each direction, so a larger matrix would run past its
    // end.
    if (h.rows > ms || h.cols > ms) return err_report(908);
    mat_copy_out(name, buffer, ms);
    // The bounds are zero-based and inclusive: a 3 x 3 matrix passes 0, 2, 0, 2. The spacing ms
    // must be the one given to mat_copy_out.
    if (!mat_store(name, MAT_FULL, buffer, ms, 0, h.rows - 1, 0, h.cols - 1)) {
        mat_drop_with_stripes(name, MAT_CLASS_GLOBAL);
        return 950;
    }
    return 0;
}

int mat_store_by_class(matrix_handle *h, const char *qualified, int32_t rows, int32_t cols)
{
    const qualified_ref q = split(qualified);
    matst.matrix_class = q.k.matrix;
    if (!mat_create(h, q.name.c_str(), MAT_FULL, rows, cols)) return 950;
    int rc = ms_set_default_both(q.name.c_str(), q.k.matrix);
    // A Break counts as a failure even when the names were set: the matrix is dropped and the
    // handle cleared, so h keeps no pointer to freed data.
    if (rc == 0) rc = interp.break_flag;
    if (rc) {
        mat_drop_with_stripes(q.name.c_str(), q.k.matrix);
        *h = matrix_handle{};
    }
    return rc;
}

int ms_copy_one(const char *dst, int dst_which, const char *src, int src_which, int drop_if_absent)
{
    const qualified_ref d = split(dst), s = split(src);
    const int dk = dst_which == 1 ? d.k.rows : d.k.cols;
    const int sk = src_which == 1 ? s.k.rows : s.k.cols;
    if (!ms_find_stripe(s.name.c_str(), sk)) {
        // Removes the target's old names, which would otherwise outlive the missing source. The
        // result is 950 either way.
        if (drop_if_absent) ms_drop(d.name.c_str(), dk, 0);
        return 950;
    }
    return ms_copy_named(d.name.c_str(), dk, s.name.c_str(), sk, drop_if_absent) ? 950 : 0;
}

int ms_copy_both(const char *dst, const char *src, int drop_if_absent)
{
    if (int rc = ms_copy_one(dst, 1, src, 1, drop_if_absent)) return rc;
    return ms_copy_one(dst, 2, src, 2, drop_if_absent);
}

int ms_copy_transposed(const char *dst, const char *src)
{
    const qualified_ref d = split(dst), s = split(src);
    // Kinds are compared as well as names, since r(A) and the global A are different matrices.
    if (d.name == s.name && d.k.matrix == s.k.matrix) {
        // The two stripes of one matrix exchange places through the scratch name.
        ms_stripe *rows = ms_find_stripe(s.name.c_str(), s.k.rows);
        ms_stripe *cols = ms_find_stripe(s.name.c_str(), s.k.cols);
        if (!rows || !cols) return 950;
        ms_drop(MAT_SCRATCH_NAME, s.k.rows, 0);
        // The order keeps two stripes from sharing a name and kind. For a global A: rows A/10
        // become 1<>2/10, columns A/11 become A/10, then 1<>2/10 becomes 1<>2/11 and finally A/11.
        if (ms_rename(rows, MAT_SCRATCH_NAME) || ms_move_kind(cols, s.k.rows) || ms_move_kind(rows, s.k.cols) ||
            ms_rename(rows, s.name.c_str()))
            return 950;
        return 0;
    }
    if (ms_copy_one(dst, 1, src, 2, 1) || ms_copy_one(dst, 2, src, 1, 1)) {
        mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
        return 950;
    }
    return 0;
}

// Joins the first count_a elements of a and the first count_b of b under the scratch name. The old
// stripe of dst goes only after both copies, so dst may be a or b. On failure the whole dst matrix
// is dropped.
int ms_concat_into(const char *dst, int which, const char *a, const char *b, int count_a, int count_b)
{
    const qualified_ref d = split(dst), qa = split(a), qb = split(b);
    const int dk = which == 1 ? d.k.rows : d.k.cols;
    const int ka = which == 1 ? qa.k.rows : qa.k.cols;
    const int kb = which == 1 ? qb.k.rows : qb.k.cols;
    ms_drop(MAT_SCRATCH_NAME, dk, 0);
    ms_stripe *scratch = ms_create(MAT_SCRATCH_NAME, dk, count_a + count_b);
    if (!scratch) {
        mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
        return 950;
    }
    int rc = ms_copy_range(scratch, ms_find_stripe(qa.name.c_str(), ka), 0, count_a, 0);
    if (rc == 0) rc = ms_copy_range(scratch, ms_find_stripe(qb.name.c_str(), kb), 0, count_b, 0);
    if (rc) {
        ms_drop(MAT_SCRATCH_NAME, dk, 0);
        mat_drop_with_stripes(d.name.c_str(), d.k.matrix);
        return rc;
    }
    ms_drop(d.name.c_str(), dk, 0);
    return ms_rename(scratch, d.name.c_str());
}

// Outer elements u, v and inner elements x, y append u:x, u:y, v:x, v:y to out.
int ms_product_stripe(ms_stripe *out, const char *outer, int outer_which, const char *inner, int inner_which)
{
    const qualified_ref o = split(outer), in = split(inner);
    const ms_stripe *os = ms_find_stripe(o.name.c_str(), outer_which == 1 ? o.k.rows : o.k.cols);
    const ms_stripe *is = ms_find_stripe(in.name.c_str(), inner_which == 1 ? in.k.rows : in.k.cols);
    matst.matrix_class = o.k.matrix;
    matrix_handle oh;
    mat_lookup(o.name.c_str(), &oh);
    // The matrix dimension sets the number of rounds, not the stripe's length. A stripe that is
    // too short gives a message and a generated name for each missing element.
    const int declared = outer_which == 1 ? oh.rows : oh.cols;
    const char letter = outer_which == 1 ? 'r' : 'c';
    const int ninner = is ? is->nel : 0;
    for (int i = 0; i < declared; ++i) {
        char text[129];
        bool ok = false;
        if (os && i < os->nel) {
            text[0] = '\0';
            int64_t pos = 0;
            ok = ms_term_format(os->heap[i].h_el, 3, 0, 1, 1, text, sizeof text, &pos) == 0 && text[0] != '|';
        } else {
            err_print("matrix stripe index out of range\n");
        }
        // A missing, unformattable or "|" element gets its 1-based position: i = 2 in a row stripe
        // gives "r3".
        if (!ok) std::snprintf(text, sizeof text, "%c%d", letter, i + 1);
        // Marks where this round's elements begin, so equations set in earlier rounds stay.
        const int start = out->nel;
        if (int rc = ms_copy_range(out, is, 0, ninner, 1)) return rc;
        for (int j = start; j < out->nel; ++j)
            if (int rc = ms_set_equation(out, j, text, "", MS_NO_EQVALUE)) return rc;
    }
    return 0;
}

int ms_name_placeholders(const char *name, int stripe_kind, char letter, ms_eldesc *desc)
{
    ms_stripe *ms = ms_find_stripe(name, stripe_kind);
    // A missing stripe counts as nothing to name, not as an error.
    if (!ms) return 0;
    for (int i = 0; i < ms->nel; ++i) {
        const ms_term *t = ms->heap[i].h_el->term;
        // This test must come before the cast, as rec is read as an ms_sterm only for a simple
        // term.
        if (!t || t->type != MS_TT_simple) continue;
        const ms_sterm *s = static_cast<const ms_sterm *>(t->rec);
        if (!s->name || std::strcmp(s->name, "|") != 0) continue;
        // The caller's desc is a work area, overwritten for each placeholder. The element is read
        // into it first, so that only the name changes before the term is set again.
        if (int rc = ms_get_desc(ms, i, desc)) return rc;
        std::snprintf(desc->vars[0].name, sizeof desc->vars[0].name, "%c%d", letter, i + 1);
        if (int rc = ms_set_term(ms, i, &desc->vars[0])) return rc;
    }
    return 0;
}
