// Matrix labels, rename, symeigen and result matrices.
#include "kernel/matrix/store/mat_labels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/interp/core/break_poll.h"

namespace {

parse_ctx *tok() { return &interp.parse; }

// The next label token: a run of characters up to a blank, quoted texts
// (simple and compound) kept whole with their quotes; "" at the end.
std::string label_token()
{
    char *p = tok()->position;
    while (*p == ' ') ++p;
    char *q = p;
    while (*q && *q != ' ') {
        if (*q == '"' || (*q == '`' && q[1] == '"')) {
            char *e = tok_quoted_end(q);
            // An unclosed quote takes the rest of the line into the token. A closed one does not
            // end it: "a b"c is one token, because the scan goes on to the next blank.
            q = e ? e : q + std::strlen(q);
            continue;
        }
        ++q;
    }
    std::string t(p, static_cast<size_t>(q - p));
    tok()->position = q;
    // The position is moved by hand, so the pushed-back mark is cleared with it, and the next read
    // starts after this label.
    tok()->pushed_back = 0;
    return t;
}

// The position of a ':' outside quotes, or npos.
size_t colon_at(const std::string &t)
{
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"' || (t[i] == '`' && i + 1 < t.size() && t[i + 1] == '"')) {
            const char *e = tok_quoted_end(t.c_str() + i);
            if (!e) return std::string::npos;
            // The end pointer is just past the closing quote, and the loop adds 1 again, hence the
            // - 1. In "a:b":c the quoted part fills positions 0 to 4, i becomes 4, then 5, and the
            // colon found is the one at 5.
            i = static_cast<size_t>(e - t.c_str()) - 1;
            continue;
        }
        if (t[i] == ':') return i;
    }
    return std::string::npos;
}

// A user version of 15 or later decides the grammar, otherwise the interpreter's version does:
// user 1600 with interpreter 1400 gives 1600, user 1400 with interpreter 1200 gives 1200.
int parse_version() { return interp.user_version >= 1500 ? interp.user_version : interp.version; }

// Element i of the current stripe into the record; a cleared one when the
// stripe has no such element.
void load_element(const ms_stripe *old, int i, ms_eldesc *desc)
{
    if (!old || ms_get_desc(old, i, desc)) ms_desc_clear(desc);
}

// The record's term parsed from text, its equation kept.
int replace_term(ms_eldesc *desc, const std::string &text)
{
    // Clearing the record would wipe the equation too, so its three parts are set aside and put
    // back before the term is parsed. The strings came from these same fields, so they fit, and
    // size() + 1 carries the terminating null.
    std::string eq = desc->eq, prefix = desc->eqprefix;
    const double value = desc->eqvalue;
    ms_desc_clear(desc);
    std::memcpy(desc->eq, eq.c_str(), eq.size() + 1);
    std::memcpy(desc->eqprefix, prefix.c_str(), prefix.size() + 1);
    desc->eqvalue = value;
    return ms_desc_parse(tok(), desc, text.c_str(), parse_version(), 0, 2, 0);
}

// The record's equation parsed from text (the equation name alone), its term kept.
int replace_equation(ms_eldesc *desc, const std::string &text)
{
    desc->eq[0] = '\0';
    return ms_desc_parse(tok(), desc, text.c_str(), parse_version(), 0, 1, 0);
}

// How a label token is read: "mpg" is plain and replaces the part the command sets, "eq:mpg" is
// full and gives equation and term together, "eq:" names an equation alone.
enum token_form { FORM_PLAIN, FORM_FULL, FORM_EQ_ONLY };

token_form classify(const std::string &t, bool eq)
{
    const size_t c = colon_at(t);
    if (c != std::string::npos && c + 1 < t.size() && t[c + 1] != ' ') return FORM_FULL;
    // From user version 15 a leading slash makes a full label without any colon, as in "/sigma". A
    // lone "/" is full when names are set but plain when equations are.
    if (interp.user_version >= 1500 && !t.empty() && t[0] == '/' && (!eq || t.size() > 1)) return FORM_FULL;
    if (c != std::string::npos) return FORM_EQ_ONLY;
    return FORM_PLAIN;
}

// The new stripe "<mat2>" takes the matrix's place.
int replace_stripe(ms_stripe *fresh, const char *name, int kind)
{
    // Finalizing comes before the drop, so a failure there leaves the matrix with its old stripe.
    // After the drop the old pointer of the label_job must not be used.
    if (int rc = ms_finalize_fv(fresh)) return rc;
    ms_drop(name, kind, 0);
    return ms_rename(fresh, name);
}

// The common start of the label commands: the matrix, "=", a Break poll,
// and the new stripe "<mat2>" of the direction's kind beside the old one.
// *nothing is set when no label follows (nothing is made then).
struct label_job {
    std::string name;
    // 10 stands for rows and 11 for columns. n is the size in that direction, which is also the
    // number of elements the new stripe must receive.
    int kind = 0;
    int n = 0;
    const ms_stripe *old = nullptr;
    ms_stripe *fresh = nullptr;
    // The new stripe goes on failure.
    int fail(int rc) const
    {
        ms_drop(MAT_SCRATCH2, kind, 0);
        return rc;
    }
};

int label_start(int col, label_job *job, bool *nothing)
{
    job->name = tok_next(tok(), TOK_SEP_COMMAND);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (int rc = mat_find_checked(job->name.c_str(), &h)) return rc;
    if (std::strcmp(tok_next(tok(), TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    const char *p = tok()->position;
    while (*p == ' ') ++p;
    *nothing = *p == '\0';
    if (*nothing) return 0;
    job->kind = col ? 11 : 10;
    job->n = col ? h.cols : h.rows;
    // This is null when the matrix has no stripe in that direction. mat_names_cmd then starts from
    // cleared records, while mat_prefix_cmd refuses with 950.
    job->old = ms_find_stripe(job->name.c_str(), job->kind);
    // A stripe of this kind left under the scratch name is removed before the new one is created
    // there.
    ms_drop(MAT_SCRATCH2, job->kind, 0);
    job->fresh = ms_create(MAT_SCRATCH2, job->kind, job->n);
    return job->fresh ? 0 : err_report(950);
}

// Owns one record and frees it on every way out of the function. p is null when the allocation
// failed, so it is tested before use. A copy of the holder would free the record twice.
struct desc_holder {
    ms_eldesc *p = ms_desc_new();
    ~desc_holder() { ms_desc_free(p); }
};

}  // namespace

// Builds a complete new stripe beside the old one and swaps it in at the end, so a bad label
// leaves the matrix's labels alone. When the labels run out the last one is repeated: "x y" over
// four elements gives x, y, y, y. With eq set those are equations and the terms stay; otherwise
// they are terms and the equations stay.
int mat_names_cmd(int eq, int col)
{
    label_job job;
    bool nothing = false;
    if (int rc = label_start(col, &job, &nothing)) return rc;
    if (nothing) return 0;
    desc_holder desc, last_full;
    if (!desc.p || !last_full.p) return job.fail(err_report(950));
    auto fail = [&](int rc) { return job.fail(rc); };
    const ms_stripe *old = job.old;
    const int n = job.n;
    ms_stripe *fresh = job.fresh;
    std::string last;
    token_form last_form = FORM_PLAIN;
    for (int i = 0; i < n; ++i) {
        std::string t = label_token();
        const bool exhausted = t.empty();
        if (exhausted) {
            t = last;
        } else {
            last = t;
            last_form = classify(t, eq != 0);
        }
        int rc = 0;
        const token_form form = last_form;
        // A full label replaces the whole element, except when an equation list has run out. With
        // "a:x b:y" over three elements, names repeat b:y for the third, while equations give it b
        // and let it keep its own term.
        if (form == FORM_FULL && !(exhausted && eq)) {
            if (!exhausted) {
                // A second parse into last_full keeps the latest full label apart from desc, which
                // is overwritten for each element; the repeated equation is taken from there.
                rc = ms_desc_parse(tok(), last_full.p, t.c_str(), parse_version(), 0, 0, 1);
                if (rc) return fail(rc);
            }
            rc = ms_desc_parse(tok(), desc.p, t.c_str(), parse_version(), 0, 0, 1);
        } else if (form == FORM_FULL) {
            // An exhausted list of equations: element i's term, the last equation.
            load_element(old, i, desc.p);
            std::memcpy(desc.p->eq, last_full.p->eq, sizeof desc.p->eq);
        } else {
            load_element(old, i, desc.p);
            // The text before the colon is used as an equation even when the command sets names,
            // so "eq:" changes the equation and keeps the term.
            if (form == FORM_EQ_ONLY) rc = replace_equation(desc.p, t.substr(0, colon_at(t)));
            else if (eq) rc = replace_equation(desc.p, t);
            else rc = replace_term(desc.p, t);
        }
        if (rc) return fail(rc);
        if ((rc = ms_append_desc(fresh, desc.p))) return fail(rc);
    }
    // A label left over after the n-th element means the list is too long. The scratch stripe is
    // dropped and the old labels remain.
    if (!label_token().empty()) return fail(err_report(503));
    return replace_stripe(fresh, job.name.c_str(), job.kind);
}

// Takes over the old elements one by one and changes their equation prefix alone. Unlike
// mat_names_cmd it does not repeat the last label: an element without a label, or with "_", keeps
// its prefix, so "p _" over three elements changes just the first.
int mat_prefix_cmd(int col)
{
    label_job job;
    bool nothing = false;
    if (int rc = label_start(col, &job, &nothing)) return rc;
    if (nothing) return 0;
    if (!job.old) return job.fail(err_report(950));
    desc_holder desc;
    if (!desc.p) return job.fail(err_report(950));
    auto fail = [&](int rc) { return job.fail(rc); };
    const ms_stripe *old = job.old;
    const int n = job.n;
    ms_stripe *fresh = job.fresh;
    for (int i = 0; i < n; ++i) {
        load_element(old, i, desc.p);
        std::string t = label_token();
        // A simple opening quote and its closing partner are removed here, because label_token
        // hands quoted texts over with their quotes.
        if (!t.empty() && t[0] == '"') {
            t.erase(0, 1);
            if (!t.empty() && t.back() == '"') t.pop_back();
        }
        // Limits the copy below to 305 characters and the terminating null, 306 bytes in all.
        if (t.size() >= 306) {
            err_print(std::string("invalid matrix ") + (col ? "col" : "row") + "prefix name\n");
            return fail(198);
        }
        if (!t.empty() && t != "_") std::memcpy(desc.p->eqprefix, t.c_str(), t.size() + 1);
        if (int rc = ms_append_desc(fresh, desc.p)) return fail(rc);
    }
    if (!label_token().empty()) return fail(err_report(503));
    return replace_stripe(fresh, job.name.c_str(), job.kind);
}

int mat_rename_cmd()
{
    char oldref[256], newref[256];
    if (int rc = mat_parse_classname(tok(), oldref, 1)) return rc;
    if (int rc = mat_parse_classname(tok(), newref, 2)) return rc;
    // Both references start with a class letter followed by the name, so + 1 skips to the name and
    // [0] selects the object kinds of the class.
    if (int rc = name_check_reserved(newref + 1)) return rc;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(tok(), SYNTAX_NOT_ALLOWED)) return rc;
    const int replace = opt_switch(tok(), sc, "replace", 7, 0) == 1;
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    const mat_kinds nk = mat_kinds_of(newref[0]), ok = mat_kinds_of(oldref[0]);
    // The target is tested before the source, so when the target exists and the source does not,
    // the message is about the target. Both tests come before anything is moved.
    if (!replace && nobj_find_payload(newref + 1, nk.matrix)) return err_name_msg(3, mat_subject(newref).c_str());
    if (!nobj_find_payload(oldref + 1, ok.matrix)) return err_not_found(mat_subject(oldref).c_str());
    return mat_move(newref, oldref, 1);
}

// Works on a copy: A goes to "<mat1>", nmat_symeigen turns that into the vectors and writes the
// values to "<mat2>", both are labelled, and then they are moved to the target names. An error
// before the moves leaves the targets as they were.
int mat_symeigen_cmd()
{
    std::string targets[2], A;
    matrix_handle h;
    if (int rc = mat_parse_results_from(2, targets, &A, &h)) return rc;
    const std::string &X = targets[0], &v = targets[1];
    if (!mat_is_symmetric(A.c_str(), MAT_CLASS_GLOBAL)) return err_report(505);
    mat_lookup(A.c_str(), &h);
    // A has passed the symmetry test, so the lower triangle with the diagonal shows every distinct
    // element.
    for (int32_t i = 0; i < h.rows; ++i)
        for (int32_t j = 0; j <= i && j < h.cols; ++j)
            if (double_is_missing(mat_el(&h, i, j))) return err_report_with_prefix("matrix symeigen", 504, true);
    if (h.rows > ksettings.matsize) return err_report(908);
    const int64_t ms = ksettings.matsize;
    double *buffer = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!buffer) return err_report(909);
    mat_copy_out(A.c_str(), buffer, ms);
    const bool stored = mat_store(MAT_SCRATCH1, MAT_FULL, buffer, ms, 0, h.rows - 1, 0, h.cols - 1) != nullptr;
    mem_free(buffer);
    if (!stored) return 950;
    // nmat_symeigen returns 9802 without a message, so it is reported here; other codes are passed
    // on as they come.
    if (int rc = nmat_symeigen(MAT_SCRATCH1, MAT_SCRATCH2)) return rc == 9802 ? err_report(9802) : rc;
    // Labels: rows of the vectors from A, columns e1 ..; the values r1 and e1 ...
    if (int rc = ms_copy_named(MAT_SCRATCH1, 10, A.c_str(), 10, 0)) return rc;
    if (int rc = ms_set_default(MAT_SCRATCH1, MAT_CLASS_GLOBAL, 1, "e")) return rc;
    if (int rc = ms_set_default(MAT_SCRATCH2, MAT_CLASS_GLOBAL, 0, "r")) return rc;
    if (int rc = ms_set_default(MAT_SCRATCH2, MAT_CLASS_GLOBAL, 1, "e")) return rc;
    // The row names have been copied from A by now, so X may replace A itself. When the second
    // move fails, X has already been stored.
    if (int rc = mat_move(("m" + X).c_str(), (std::string("m") + MAT_SCRATCH1).c_str(), 1)) return rc;
    return mat_move(("m" + v).c_str(), (std::string("m") + MAT_SCRATCH2).c_str(), 1);
}

int result_matrix_cmd(parse_ctx *tk, char letter, int32_t attribute)
{
    const std::string name = tok_next(tk, TOK_SEP_COMMAND);
    if (int rc = name_check(name.c_str(), true)) return rc;
    // These names are refused for e() results in this command, Cns from version 11 on; r() results
    // may use them.
    if (letter == 'e' && (name == "b" || name == "V" || (name == "Cns" && interp.version >= 1100)))
        return err_report(198);
    std::string source = tok_next(tk, TOK_SEP_COMMAND);
    if (source == "=") source = tok_next(tk, TOK_SEP_COMMAND);
    if (source.empty()) return err_report(198);
    if (int rc = name_check(source.c_str(), true)) return rc;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(tk, SYNTAX_NOT_ALLOWED)) return rc;
    const int copy = opt_switch(tk, sc, "copy", 4, 0) == 1;
    if (int rc = opt_report_leftover(tk, sc)) return rc;
    // The source is checked before the old result is dropped, so a mistyped source name does not
    // cost the caller the existing result.
    if (!nobj_find_payload(source.c_str(), MAT_CLASS_GLOBAL)) return err_not_found(source.c_str());
    if (letter == 'e') eret_drop(name.c_str());
    else retpend_drop(name.c_str());
    const std::string dst = std::string(1, letter) + name, src = "m" + source;
    // With copy the source matrix remains; otherwise it is moved and its global name is gone
    // afterwards.
    if (int rc = copy ? mat_copy(dst.c_str(), src.c_str(), 1) : mat_move(dst.c_str(), src.c_str(), 1)) return rc;
    void *m = nobj_find_payload(name.c_str(), mat_kinds_of(letter).matrix);
    if (!m) return 9211;
    // The attribute is kept in the object's record, not in the matrix data, so the result is
    // looked up under its new name to reach it.
    nobj_record(m)->short2 = static_cast<int16_t>(attribute);
    return 0;
}

int mat_put_rr(const char *name) { return mat_put_rr_as(name, "Rr"); }

int mat_put_rr_as(const char *name, const char *target)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name, &h)) return mat_not_found(name);
    // Every stored element: the lower triangle of symmetric storage, the
    // entries of sparse storage.
    bool missing = false;
    // Sparse storage holds entry records rather than plain doubles, so the value field of each is
    // tested instead of running over h.data.
    if (h.storage == MAT_SPARSE) {
        const mat_sparse_entry *e = reinterpret_cast<const mat_sparse_entry *>(h.data);
        for (int32_t k = 0; k < h.entries && !missing; ++k) missing = double_is_missing(e[k].value);
    } else {
        const int64_t n = mat_data_count(h.storage, h.rows, h.cols, h.entries);
        for (int64_t k = 0; k < n && !missing; ++k) missing = double_is_missing(h.data[k]);
    }
    if (missing) return err_report_with_prefix(name, 504, true);
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    if (!mat_lookup("_b", &b)) return err_report(301);
    // A multinomial fit keeps its coefficients one equation a row; a
    // constraint row covers all of them, as e(b) shows them.
    const int64_t k = _check_eclass() == 4 ? static_cast<int64_t>(b.rows) * b.cols : b.cols;
    // One column per coefficient and one more are required. A multinomial "_b" of 3 x 4 counts as
    // 12, so the matrix needs 13 columns; a 1 x 4 "_b" of another fit needs 5.
    if (h.cols != k + 1) return err_report(503);
    // The work area holds matsize rows and columns.
    const int64_t ms = ksettings.matsize;
    if (h.rows > ms || h.cols > ms) return err_report(908);
    double *work = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!work) return err_report(909);
    // The source is read in the global class and the target written in the estimation class, so
    // equal names do not collide. The estimation class is still current on return.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_copy_out(name, work, ms);
    matst.matrix_class = MAT_CLASS_EST;
    const bool ok = mat_store(target, MAT_FULL, work, ms, 0, h.rows - 1, 0, h.cols - 1) != nullptr;
    mem_free(work);
    return ok ? 0 : 950;
}

int cmd_mat_put_rr(int)
{
    const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
    // The name is checked before the lookup, so a malformed one gets the checker's code instead of
    // a not-found message.
    if (int rc = mat_name_check(name.c_str(), true)) return rc;
    return mat_put_rr(name.c_str());
}
