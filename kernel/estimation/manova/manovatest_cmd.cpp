// _manovatest: multivariate tests after a manova fit. The term form tests
// model terms against the residual or against error terms given after
// "/"; the option form tests the constraint matrix of test() or, with
// showorder, lists the order of the design columns. Both tests take
// ytransform(), a matrix that transforms the dependent variables first.
// Each test lists what it was given, shows the four statistics in a short
// MANOVA table and leaves r(H), r(E), r(stat), r(aux), r(eigvals), r(df)
// and r(df_r). _manovatest10 does the same after a version-10 fit (model
// "manova", stripe "mvn", terms joined by "*" or "|" without prefixes).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anovadef.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_constraints.h"
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_stats.h"
#include "kernel/estimation/manova/manova_table.h"
#include "kernel/estimation/manova/manovatest.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Values at or above this bound count as missing. Tests are written as !(x < MISSING) rather than
// x >= MISSING, so a NaN, for which both comparisons are false, is refused as well.
constexpr double MISSING = 8.98846567431158e307;  // "."
// "#", "*", "|", "/" and "," are in the set but "." is not. parse_term depends on both: it
// compares the joining signs as whole tokens and looks for "i." or "c." at the start of a
// variable's token.
constexpr char SEPS[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

// The one parse state of the interpreter. The parsing routines here move its position, so a
// routine that reads ahead has to put the position back itself.
parse_ctx *tok() { return &interp.parse; }

using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;

// A name that is not stored is no error, so callers can drop before storing without checking
// first.
void drop_est(const char *name)
{
    if (void *p = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(p);
}

// The next token and the position before it (to put it back).
std::string next(char **before)
{
    *before = tok()->position;
    // A null token becomes the empty string, which the loops below take as the end of the input.
    const char *t = tok_next(tok(), SEPS);
    return t ? t : "";
}

// The comma is among these words, so a scan over the terms stops where the options begin.
bool syntax_word(const std::string &t)
{
    return t == "with" || t == "using" || t == "if" || t == "in" || t == "%" || t == "=" || t == ",";
}

// The end of a term list: nothing, "/" or a syntax word.
bool termlist_end(const std::string &t) { return t.empty() || t == "/" || syntax_word(t); }

// What the two generations of the command differ in.
struct gen_cur {
    using model = manova_model;
    static constexpr const char *object = "zmanova";
    static constexpr const char *stripe = "mvns";
    // In test_matrix_list the order of the basis matrix gives the number of design columns, and
    // cons is the name the test constraints are stored under. This "H" lives in the estimation
    // class; the "H" that hyp passes on goes to the r() class, so the two do not collide.
    static constexpr const char *basis = "H";
    static constexpr const char *cons = "L";
    // Holds the error terms' constraints while cons is filled again for the tested terms; see
    // terms_run.
    static constexpr const char *cons2 = "L2";
    static constexpr const char *coef_suffix = "*";
    // run_command compares this with _check_eclass() and gives 301 when they differ.
    static constexpr int eclass = 11;
    static constexpr int footnote_indent = 21;
    static constexpr bool prefixes = true;
    static constexpr const char *interaction = "#";
    static model *load(const void *p) { return manova_model_load(p); }
    static void free(model *m) { manova_model_free(m); }
    static anova_terms *terms_new(const model *m) { return anova_terms_new2(&m->am); }
    static void terms_free(anova_terms *s) { anova_terms_free(s); }
    static void prepare(anova_terms *s) { anova_term_spec_prepare(s); }
    static std::vector<std::string> deps(const model *m) { return manova_fitted_dep_names(manova_dep_names(m)); }
    // The model term of group [from, to) or -1; its fields copied over.
    static int32_t match(const model *m, anova_terms *s, int32_t from, int32_t to)
    {
        // The lookup reads the sorted entries, which parse_term does not write. That is why
        // parse_termlist calls prepare before it matches anything.
        const int32_t t = anova_find_term(&m->am, to - from, &s->sorted[(size_t)from], &s->sorted_kinds[(size_t)from]);
        if (t < 0) return -1;
        // Only the slots from to to - 1 are overwritten, so the other groups keep theirs. If the
        // lookup takes a typed b#a to the model's a#b, slot from becomes a and slot from + 1
        // becomes b.
        for (int j = 0; j < to - from; ++j) {
            s->vars[(size_t)(from + j)] = anova_term_pos(&m->am, t, j);
            s->ops[(size_t)(from + j)] = anova_term_op(&m->am, t, j);
            s->kinds[(size_t)(from + j)] = anova_term_kind(&m->am, t, j);
        }
        return t;
    }
    static std::string column(const model *m, int32_t j, const ms_stripe *v) { return manova_design_stripe(m, j, v); }
    // A term that another takes in whole was left out of the fit's design:
    // it has no hypothesis to test. 0, or 147 after the message.
    static int testable(const model *m, int32_t t, const ms_stripe *v)
    {
        const int32_t c = anova_term_absorber(&m->am, t);
        if (c < 0) return 0;
        err_print_kmcl("{p}\n");
        err_print(anova_term_fv_text(&m->am, t, v) + " was omitted from the model: it is not estimable apart from " +
                  anova_term_fv_text(&m->am, c, v) + "\n");
        err_print_kmcl("{p_end}\n");
        return 147;
    }
    static int termlist(const anova_terms *l, const ms_stripe *v, std::string lines[4])
    {
        return manova_termlist_label(l, v, lines);
    }
    static int term_cons(const model *m, const anova_terms *s, int32_t *q, int32_t *cols, double *work)
    {
        return anova_term_test_matrices(&m->am, s, q, cols, work);
    }
    // Fills d, s and p, which the callers require to be positive. d is later posted as r(df) and s
    // is the number of eigenvalues in eig that post_tail stores.
    static int hyp(double *eig, double *w, int32_t ms, int32_t *d, int32_t *s, int32_t *p, bool note,
                   const std::vector<std::string> &l)
    {
        return manova_hyp_build(eig, w, ms, d, s, p, "H", MAT_CLASS_R, true, note, l);
    }
    // As hyp, but the denominator comes from error terms, so it also returns their degrees of
    // freedom in e. The arguments run d, e, s, p, and all are int32_t pointers, so a swapped pair
    // would still compile.
    static int hyp_err(double *eig, double *w, int32_t ms, int32_t *d, int32_t *e, int32_t *s, int32_t *p,
                       const std::vector<std::string> &l)
    {
        return manova_hyp_build_errterm(eig, w, ms, d, e, s, p, "H", "E", MAT_CLASS_R, l);
    }
    static int tests(double d, const double *eig, int32_t s, double p, double df)
    {
        return manova_tests("stat", "aux", MAT_CLASS_R, d, eig, s, p, df);
    }
    static int header(int W) { return manova_table_header(W); }
    static void row(const char *n, double *w, const std::string l[4], long long df, bool st)
    {
        manova_table_row(n, MAT_CLASS_R, w, l, df, st);
    }
    static void rule_short() { manova_rule_short(); }
    static void rule_bottom(int W) { manova_rule_bottom(W); }
    static int order(const model *m, int32_t k) { return manova_design_order_list(m, k, true, false); }
};

// Carries the same member names and signatures as gen_cur, because the templates below use either
// one through G. A member added to one that a template uses has to be added to the other. The
// letters of basis and cons are the reverse of those in gen_cur.
struct gen_v10 {
    using model = manova10_model;
    static constexpr const char *object = "manova";
    static constexpr const char *stripe = "mvn";
    static constexpr const char *basis = "mL";
    static constexpr const char *cons = "mH";
    static constexpr const char *cons2 = "mH2";
    static constexpr const char *coef_suffix = " ";
    static constexpr int eclass = 9;
    static constexpr int footnote_indent = 25;
    // With false, parse_term strips nothing, so a token "i.a" is looked up under that whole name,
    // prefix included.
    static constexpr bool prefixes = false;
    static constexpr const char *interaction = "*";
    static model *load(const void *p) { return manova10_model_load(p); }
    static void free(model *m) { manova10_model_free(m); }
    static anova_terms *terms_new(const model *m) { return anova_terms_new(&m->am); }
    static void terms_free(anova_terms *s) { anova_terms_free(s); }
    // A different routine from that of gen_cur, yet it is called at the same two points, before
    // and after the terms are matched.
    static void prepare(anova_terms *s) { anova_term_expand(s); }
    static std::vector<std::string> deps(const model *m)
    {
        return manova_fitted_dep_names(manova10_dep_names(m));
    }
    // Matched on the variables alone; only variables and operators copied.
    static int32_t match(const model *m, anova_terms *s, int32_t from, int32_t to)
    {
        const int32_t t = anova10_find_term(&m->am, &s->sorted[(size_t)from], to - from);
        if (t < 0) return -1;
        for (int j = 0; j < to - from; ++j) {
            s->vars[(size_t)(from + j)] = anova10_term_pos(&m->am, t, j);
            s->ops[(size_t)(from + j)] = anova10_term_op(&m->am, t, j);
        }
        return t;
    }
    static std::string column(const model *m, int32_t j, const ms_stripe *v) { return manova10_design_stripe(m, j, v); }
    // Every version-10 term has a hypothesis (a variable has one kind).
    static int testable(const model *, int32_t, const ms_stripe *) { return 0; }
    static int termlist(const anova_terms *l, const ms_stripe *v, std::string lines[4])
    {
        return manova10_termlist_label(l, v, lines);
    }
    static int term_cons(const model *m, const anova_terms *s, int32_t *q, int32_t *cols, double *work)
    {
        return manova10_term_constraints(m, s, q, cols, work);
    }
    static int hyp(double *eig, double *w, int32_t ms, int32_t *d, int32_t *s, int32_t *p, bool note,
                   const std::vector<std::string> &l)
    {
        return manova10_hyp_build(eig, w, ms, d, s, p, "H", MAT_CLASS_R, true, note, l);
    }
    static int hyp_err(double *eig, double *w, int32_t ms, int32_t *d, int32_t *e, int32_t *s, int32_t *p,
                       const std::vector<std::string> &l)
    {
        return manova10_hyp_build_errterm(eig, w, ms, d, e, s, p, "H", "E", MAT_CLASS_R, l);
    }
    static int tests(double d, const double *eig, int32_t s, double p, double df)
    {
        return manova10_tests("stat", "aux", MAT_CLASS_R, d, eig, s, p, df);
    }
    static int header(int W) { return manova10_table_header(W); }
    static void row(const char *n, double *w, const std::string l[4], long long df, bool st)
    {
        manova10_table_row(n, MAT_CLASS_R, w, l, df, st);
    }
    static void rule_short() { manova10_rule_short(); }
    static void rule_bottom(int W) { manova10_rule_bottom(W); }
    static int order(const model *m, int32_t k) { return manova10_design_order_list(m, k, true, false); }
};

// The model variable of the token: exact name, else a unique leading part
// of one; minus the code after its message.
template <class M>
int find_var(const M *m, const ms_stripe *vns, const std::string &token)
{
    // An exact name wins wherever it stands, so ambiguity is judged only after the loop. With
    // variables agegrp and age, "age" first marks agegrp as a candidate and then returns age; "ag"
    // fits both and ends in the ambiguity message.
    int32_t found = -1;
    bool ambiguous = false;
    for (int32_t v = 0; v < m->am.nvars; ++v) {
        const std::string name = manova_var_name(vns, v);
        if (name == token) return v;
        if (!token.empty() && name.size() > token.size() && name.compare(0, token.size(), token) == 0) {
            if (found >= 0) ambiguous = true;
            else found = v;
        }
    }
    // Indexes start at 0, so failures are returned as negative codes; parse_term turns the sign
    // back before passing them on.
    if (ambiguous) return -err_name_msg(4, token.c_str());
    if (found >= 0) return found;
    err_print("manova variable ");
    return -err_not_found(token.c_str());
}

// One term starting with token: variables joined by "#" or "|", each with
// an optional "i." or "c." prefix (version 10: "*" or "|", no prefixes).
template <class G>
int parse_term(const typename G::model *m, anova_terms *s, const ms_stripe *vns, std::string token)
{
    // ends holds running totals, not lengths: the terms a and b#c give ends 1 and 3. A new term
    // therefore starts at the last end, or at 0 for the first one.
    int32_t at = s->ngroups > 0 ? s->ends[(size_t)s->ngroups - 1] : 0;
    for (;;) {
        // 0 stands for "i." or no prefix at all, 1 for "c.".
        uint8_t kind = 0;
        if (!G::prefixes) {
        } else if (token.rfind("i.", 0) == 0) {
            token = token.substr(2);
        } else if (token.rfind("c.", 0) == 0) {
            token = token.substr(2);
            kind = 1;
        }
        const int v = find_var(m, vns, token);
        if (v < 0) return -v;
        // The bound is on the variables of all terms in the list together, not on one term. It is
        // checked before the arrays are written at this index.
        if (at >= m->am.matsize) return err_report(146);
        s->vars[(size_t)at] = v;
        // Version-10 term records carry no kinds.
        if (G::prefixes) s->kinds[(size_t)at] = kind;
        // An operator belongs to the variable on its left and says how the next one is joined, so
        // the last variable of a term keeps 0. The term a|b#c gives 2, 1, 0.
        s->ops[(size_t)at] = 0;
        char *before;
        const std::string t = next(&before);
        if (t == G::interaction || t == "|") {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            s->ops[(size_t)at] = t == "|" ? 2 : 1;
            ++at;
            char *b2;
            token = next(&b2);
            // A joining sign must be followed by a variable. This refuses "a#" at the end of the
            // list as well as "a##b", where the second sign arrives as a token of its own.
            if (token.empty() || syntax_word(token) || token == "/" || token == G::interaction || token == "|")
                return err_report(198);
            continue;
        }
        // The token just read belongs to the next term or ends the list, so it goes back for
        // parse_termlist to read.
        parse_ctx_point(tok(), before);
        ++at;
        // ends is written at the old count and ngroups raised after it, so a term counts only once
        // it has been read completely.
        s->ends[(size_t)s->ngroups++] = at;
        return 0;
    }
}

// The terms up to the end of the list, each matched to the model's term
// and given its variables, operators and kinds in the model's order.
template <class G>
int parse_termlist(const typename G::model *m, anova_terms *s, const ms_stripe *vns)
{
    for (;;) {
        char *before;
        const std::string t = next(&before);
        if (termlist_end(t)) {
            // The ending token stays unread, so whoever continues from here still sees the "/" or
            // the comma.
            parse_ctx_point(tok(), before);
            break;
        }
        if (int rc = parse_term<G>(m, s, vns, t)) return rc;
    }
    // Has to follow the last parse_term and come before the first match, which searches by the
    // sorted entries.
    G::prepare(s);
    int32_t from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
        const int32_t to = s->ends[(size_t)g];
        const int32_t t = G::match(m, s, from, to);
        // The position in the text is already past the whole list here: names are resolved for all
        // terms first, and only then is each term looked up in the model.
        if (t < 0) return err_report(147);
        if (int rc = G::testable(m, t, vns)) return rc;
        from = to;
    }
    // Called again because match may have rewritten variables, operators and kinds; what was
    // derived from the typed order would no longer agree with them.
    G::prepare(s);
    return interp_poll_break(winpoll.pollrate[0]);
}

// A coefficient of a listing row: " - ", " ", "2*" for the first one
// written, " + " / " - " and the value for later ones.
std::string coefficient(double v, bool first, const char *suffix)
{
    // The first coefficient keeps its own sign inside the number, while a later one gets the sign
    // as a separate " + " or " - " and is then made positive. A magnitude of 1 is not written: 1
    // and -1 on a and b give " a - b", and -1 alone on a gives " - a".
    auto number = [suffix](double x) { return std::string(dfmt_number("%9.0g", x, 0)) + suffix; };
    if (first) {
        if (v == -1) return " - ";
        if (v == 1) return " ";
        return number(v);
    }
    std::string s = v > 0 ? " + " : " - ";
    if (v < 0) v = -v;
    if (v != 1) s += number(v);
    return s;
}

// Lists the rows of the matrix copied in work (row stride ms): a
// transformation of the dependent variables or test constraints on the
// design columns.
template <class G>
int list_rows(const typename G::model *m, const double *work, int64_t ms, int32_t rows, int32_t cols, bool transform)
{
    std::string head = transform ? " Transformation" : " Test constraint";
    if (rows > 1) head += "s";
    head += transform ? " of the dependent variables\n" : "\n";
    disp_kmcl_at(1, "\n" + head);
    const std::vector<std::string> deps = G::deps(m);
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    for (int32_t i = 0; i < rows; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        char num[32];
        const int n = (int)i + 1;
        // Pads the number to six columns so that the rows line up: "(1)" plus 3 blanks, "(10)"
        // plus 2, "(100)" plus 1. From 1000 on it takes seven.
        std::snprintf(num, sizeof num, "(%d){space %d}", n, n < 10 ? 3 : n < 100 ? 2 : 1);
        disp_kmcl_at(1, std::string("{p 1 8}\n") + num);
        std::string line;
        bool first = true;
        for (int32_t j = 0; j < cols; ++j) {
            const double v = work[(int64_t)i * ms + j];
            // Skipped before first is cleared, so leading zeros do not turn the first written
            // coefficient into a later one. A constraint row of zeros alone is listed as just " =
            // 0".
            if (v == 0) continue;
            line += coefficient(v, first, G::coef_suffix);
            first = false;
            line += transform ? deps[(size_t)j] : G::column(m, j, vns);
        }
        if (!transform) line += " = 0";
        // The text is escaped before the closing directive is added; the other way round,
        // "{p_end}" would be escaped too.
        disp_kmcl_at(0, kmcl_escape(line) + "{p_end}\n");
    }
    return interp.break_flag;
}

// Step 1 and 2 of the matrix checks: the user's matrix, or 111; its
// missing values, 504.
int user_matrix(const char *name, matrix_handle *h)
{
    // The matrix class is global state. The lookup needs the user's class, and the estimation
    // class is set again at once, before any return, because later lookups such as those of the
    // basis and "ytransform" rely on it.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_lookup(name, h);
    matst.matrix_class = MAT_CLASS_EST;
    if (!h->payload) {
        err_print("matrix ");
        return err_not_found(name);
    }
    const bool sym = h->storage == MAT_SYMMETRIC;
    // For a symmetric matrix the lower triangle with the diagonal is enough: 6 elements instead of
    // 9 for a 3 x 3 one.
    for (int32_t i = 0; i < h->rows; ++i)
        for (int32_t j = 0; j < (sym ? i + 1 : h->cols); ++j)
            if (!(mat_el(h, i, j) < MISSING)) {
                err_print(std::string(name) + ": ");
                return err_report(504);
            }
    return 0;
}

// Copies the user's matrix into work and stores it in the estimation
// class as `stored`.
int copy_store(const matrix_handle *h, const char *stored, double *work, int64_t ms)
{
    // Rows lie ms apart in work, not h->cols apart, so element (1, 0) is at work[ms]. The callers
    // have already held the dimensions against the dependent variables or the design columns.
    // list_rows reads the same layout afterwards.
    for (int32_t i = 0; i < h->rows; ++i)
        for (int32_t j = 0; j < h->cols; ++j) work[(int64_t)i * ms + j] = mat_el(h, i, j);
    matst.matrix_class = MAT_CLASS_EST;
    drop_est(stored);
    // The bounds are first and last indexes, both included, and ms is passed as the row distance
    // within work.
    if (!mat_store(stored, MAT_FULL, work, ms, 0, h->rows - 1, 0, h->cols - 1)) return 950;
    return 0;
}

// Turns a failed allocation into a null result, so that callers can report 909 instead of letting
// an exception pass through the command. On success it returns the vector it was given, filled
// with zeros.
std::vector<double> *work_array(std::vector<double> *w, int64_t n)
{
    try {
        w->assign((size_t)n, 0.0);
    } catch (...) {
        return nullptr;
    }
    return w;
}


// The matrix is stored before it is listed, because the test finds the transformation by its
// stored name. With 3 dependent variables a 2 x 3 matrix is accepted, while a 4 x 3 or a 3 x 2 one
// gives 503.
template <class G>
int ytransform_list(const typename G::model *m, const char *name, const char *stored, double *work)
{
    const int64_t ms = ksettings.matsize;
    matrix_handle h;
    if (int rc = user_matrix(name, &h)) return rc;
    if (h.cols != m->ndeps || h.rows > m->ndeps) return err_report(503);
    if (int rc = copy_store(&h, stored, work, ms)) return rc;
    if (!ms_find_stripe("_bn", MAT_EST_STRIPE_KIND)) return err_report(301);
    return list_rows<G>(m, work, ms, h.rows, h.cols, true);
}

template <class G>
int set_ytransform(const typename G::model *m, const char *name)
{
    std::vector<double> w;
    // The cast comes before the multiplication so that the product is formed in 64 bits: a matsize
    // of 65000 asks for 4225000000 entries, more than 32 bits hold.
    if (!work_array(&w, (int64_t)ksettings.matsize * ksettings.matsize)) return err_report(909);
    return ytransform_list<G>(m, name, "ytransform", w.data());
}

// Besides listing the constraints, this stores them under the given name. matrix_cmd passes
// G::cons, and matrix_run takes no constraint argument, so the listing has to run before the test.
template <class G>
int test_matrix_list(const typename G::model *m, const char *name, const char *stored, double *work)
{
    const int64_t ms = ksettings.matsize;
    matrix_handle h;
    if (int rc = user_matrix(name, &h)) return rc;
    matrix_handle hH;
    mat_lookup(G::basis, &hH);
    // Without a stored basis k is 0, so a matrix that has columns is then refused with 503.
    const int32_t k = hH.payload ? hH.rows : 0;
    if (hH.payload && hH.rows != hH.cols) return 9332;
    if (h.cols != k || h.rows > k) return err_report(503);
    if (int rc = copy_store(&h, stored, work, ms)) return rc;
    return list_rows<G>(m, work, ms, h.rows, h.cols, false);
}

// The number of transformed variables, or 0 without a transformation.
int32_t transform_rows()
{
    matrix_handle h;
    // Looks in the class that is current, which is the estimation class by then. The row count
    // doubles as a switch: callers take n > 0 to mean that the test is on transformed variables.
    mat_lookup("ytransform", &h);
    return h.payload && h.rows >= 1 && h.cols >= 1 ? h.rows : 0;
}

// (integer part of e(k_eq)) x k must fit matsize.
template <class G>
int check_size(int32_t *k)
{
    // Also hands back k, as nobj_find reports it for the stored model object.
    if (!nobj_find(G::object, MAT_CLASS_EST, k)) return err_report(301);
    double keq = 0;
    if (eret_lookup("k_eq") != 0) result_found_number(&keq);
    // The product is formed in double, so it cannot wrap around as an integer would. With k_eq 2
    // and k 30 it is 60, which passes for a matsize of 60 and gives 908 for 59. Without e(k_eq)
    // the product is 0 and the check passes.
    if (std::floor(keq) * (double)*k > (double)ksettings.matsize) return err_report(908);
    return 0;
}

double e_df_r()
{
    // Stays 0 when e(df_r) is not there; the callers round the value down before using it.
    double x = 0;
    if (eret_lookup("df_r") != 0) result_found_number(&x);
    return x;
}

// r(E): "AE" with a transformation of n rows, else e(E); rows and columns
// named after the first dependent variables.
template <class G>
int post_error(const typename G::model *m, int32_t n)
{
    const int64_t ms = ksettings.matsize;
    std::vector<double> w;
    // The array is packed, with order entries to a row, unlike the work arrays with their matsize
    // to a row. mat_store below is told so through its row distance.
    int32_t order = n > 0 ? n : m->ndeps;
    if (!work_array(&w, (int64_t)order * order)) return err_report(909);
    matrix_handle h;
    if (n > 0) {
        mat_lookup("AE", &h);
        // The size must agree with the transformation's rows, because the loop below reads n x n
        // elements without further checks.
        if (!h.payload || h.rows != n || h.cols != n) return 9331;
    } else {
        // e(E) is in another class than "AE", so the class is switched for this one lookup only.
        matst.matrix_class = MAT_CLASS_E;
        mat_lookup("E", &h);
        matst.matrix_class = MAT_CLASS_EST;
        if (!h.payload || h.rows != order) return 9331;
    }
    for (int32_t i = 0; i < order; ++i)
        for (int32_t j = 0; j < order; ++j) w[(size_t)i * order + j] = mat_el(&h, i, j);
    (void)ms;
    matst.matrix_class = MAT_CLASS_R;
    if (!mat_store("E", MAT_SYMMETRIC, w.data(), order, 0, order - 1, 0, order - 1)) {
        matst.matrix_class = MAT_CLASS_EST;
        return 950;
    }
    const std::vector<std::string> deps = G::deps(m);
    // The first pass names the rows, the second the columns, with the same names in the same
    // order.
    for (int which = 0; which < 2; ++which) {
        ms_stripe *s = ms_create_for_matrix("E", MAT_CLASS_R, which, order);
        if (!s) return 950;
        // order never passes the number of dependent variables on the command's path, since
        // ytransform_list refuses a matrix with more rows than that. This keeps the index within
        // deps.
        for (int32_t i = 0; i < order; ++i)
            if (ms_append(s, nullptr, 0, "", deps[(size_t)i].c_str())) return 950;
    }
    matst.matrix_class = MAT_CLASS_EST;
    return 0;
}

// The names of the dependent variables for r(H) (the first n with a
// transformation of n rows).
template <class G>
std::vector<std::string> dep_labels(const typename G::model *m, int32_t n)
{
    std::vector<std::string> d = G::deps(m);
    // With dependent variables y1, y2, y3 and a transformation of 2 rows the labels are y1 and y2.
    // They serve as names only and do not say what the rows combine.
    if (n > 0 && n < (int32_t)d.size()) d.resize((size_t)n);
    return d;
}

// r(eigvals), r(df) and r(df_r).
int post_tail(const double *eig, int32_t s, int32_t d, double df_r)
{
    matst.matrix_class = MAT_CLASS_R;
    // Stored as one row of s columns. s must be at least 1, since the last column is s - 1; both
    // callers have refused s <= 0 before this.
    if (!mat_store("eigvals", MAT_FULL, eig, s, 0, 0, 0, s - 1)) {
        matst.matrix_class = MAT_CLASS_EST;
        // A Break during the store is passed on as 1 rather than as the storage error.
        return interp.break_flag ? 1 : 950;
    }
    int rc = ms_set_default("eigvals", MAT_CLASS_R, 0, "r");
    if (!rc) rc = ms_set_default("eigvals", MAT_CLASS_R, 1, "c");
    matst.matrix_class = MAT_CLASS_EST;
    if (rc) return rc;
    ret_set_scalar("df", d, -1);
    ret_set_scalar("df_r", df_r, -1);
    return interp_poll_break(winpoll.pollrate[0]);
}

// The indent differs between the generations (21 or 25) because their label columns do.
void footnote(int indent)
{
    disp_kmcl(std::string((size_t)indent, ' ').c_str());
    disp_kmcl_at(1, "  e = exact, a = approximate, u = upper bound on F\n");
}

// The constraints must already be stored under G::cons. The results go into r() along the way, and
// the table is printed only after the statistics are there, since its row reads them from "stat"
// in the r() class.
template <class G>
int matrix_run(const typename G::model *m, double *eig, double *work)
{
    int32_t k = 0;
    // Comes before ret_clear, so a model that is missing or too large for matsize leaves r() as it
    // was at this point.
    if (int rc = check_size<G>(&k)) return rc;
    ret_clear();
    // The results below are stored as r() matrices directly.
    ret_note_matrix();
    const int32_t n = transform_rows();
    // The same rounded value goes into the statistics, the table and r(df_r), so the three agree.
    const double df_r = std::floor(e_df_r());
    int32_t d = 0, s = 0, p = 0;
    if (int rc = G::hyp(eig, work, ksettings.matsize, &d, &s, &p, true, dep_labels<G>(m, n))) return rc;
    if (d <= 0 || s <= 0 || p <= 0) return 506;
    if (int rc = post_error<G>(m, n)) return rc;
    if (int rc = G::tests(d, eig, s, p, df_r)) return rc;
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    // 11 is the 10 letters of "manovatest" plus one blank, the smallest width terms_run can reach
    // too. The bottom rule must get the same number. A nonzero return means Break, hence the code
    // 1.
    if (G::header(11)) return 1;
    std::string lines[4] = {"manovatest", "", "", ""};
    std::string resid[4] = {"Residual", "", "", ""};
    G::row("stat", work, lines, d, true);
    G::rule_short();
    // The residual line has no statistics, so it passes no matrix name and false, and shows only
    // the degrees of freedom.
    G::row(nullptr, work, resid, (long long)df_r, false);
    G::rule_bottom(11);
    footnote(G::footnote_indent);
    return post_tail(eig, s, d, df_r);
}

// Allocates what matrix_run needs: matsize x matsize for the matrices and matsize for the
// eigenvalues.
template <class G>
int matrix_test(const typename G::model *m)
{
    std::vector<double> w, e;
    const int64_t ms = ksettings.matsize;
    if (!work_array(&w, ms * ms) || !work_array(&e, ms)) return err_report(909);
    return matrix_run<G>(m, e.data(), w.data());
}

// Tests B against the residual when A is empty, else against the terms of A. Both branches leave
// d, s, p, the eigenvalues in eig and the statistics in r(), so the table and the closing results
// are shared.
template <class G>
int terms_run(const typename G::model *m, const anova_terms *B, const anova_terms *A, int32_t *cols, double *eig,
              double *work)
{
    // An empty list counts as success and returns before r() is cleared.
    if (B->ngroups == 0) return 0;
    int32_t k = 0;
    if (int rc = check_size<G>(&k)) return rc;
    ret_clear();
    // The results below are stored as r() matrices directly.
    ret_note_matrix();
    const int32_t n = transform_rows();
    const int32_t nvars = n > 0 ? n : m->ndeps;
    const int32_t ms = ksettings.matsize;
    const std::vector<std::string> labels = dep_labels<G>(m, n);
    int32_t d = 0, e = 0, s = 0, p = 0, q = 0;
    double df_r = 0;
    const bool with_error = A->ngroups > 0;
    if (!with_error) {
        df_r = std::floor(e_df_r());
        if (int rc = G::term_cons(m, B, &q, cols, work)) return rc;
        if (int rc = G::hyp(eig, work, ms, &d, &s, &p, false, labels)) return rc;
        if (d <= 0 || s <= 0 || p <= 0) return err_report(506);
        if (int rc = post_error<G>(m, n)) return rc;
        if (int rc = G::tests(d, eig, s, p, df_r)) return rc;
    } else {
        // The error terms go first because both calls store under the same name. Their matrix is
        // then renamed to cons2, after an older one of that name is dropped, which leaves cons
        // free for the tested terms.
        if (int rc = G::term_cons(m, A, &q, cols, work)) return rc;
        drop_est(G::cons2);
        if (void *l = nobj_find_payload(G::cons, MAT_CLASS_EST)) nobj_rename(l, G::cons2);
        if (int rc = G::term_cons(m, B, &q, cols, work)) return rc;
        int rc = G::hyp_err(eig, work, ms, &d, &e, &s, &p, labels);
        // The error terms need more degrees of freedom than there are variables in the test: with
        // 2 variables, e = 2 is refused and e = 3 passes. With a transformation its rows are
        // counted, not the dependent variables.
        if (!(rc == 0 && d > 0 && e > nvars && s > 0 && p > 0)) {
            if (e <= nvars) {
                err_print_kmcl("{p}\n");
                err_print("insufficient denominator degrees of freedom\n");
                err_print_kmcl("{p_end}\n");
            }
            // A 506 from the build itself is returned as it is, while one found only by these
            // checks is reported here first. Other codes, Break among them, keep their value.
            if (rc && rc != 506) return rc;
            return rc == 506 ? 506 : err_report(506);
        }
        // From here on the degrees of freedom of the error terms take the residual's place, also
        // in r(df_r).
        df_r = e;
        if ((rc = G::tests(d, eig, s, p, df_r))) return rc;
    }
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    std::string bl[4], al[4];
    // Both labels share one column, so the wider one sets it, with 10 as the minimum. Widths of 7
    // and 14 give 14, and the header and the bottom rule get 15.
    int w = std::max(10, G::termlist(B, vns, bl));
    if (with_error) w = std::max(w, G::termlist(A, vns, al));
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    if (G::header(w + 1)) return 1;
    G::row("stat", work, bl, d, true);
    G::rule_short();
    if (with_error) {
        G::row(nullptr, work, al, e, false);
    } else {
        std::string resid[4] = {"Residual", "", "", ""};
        G::row(nullptr, work, resid, (long long)df_r, false);
    }
    G::rule_bottom(w + 1);
    footnote(G::footnote_indent);
    return post_tail(eig, s, d, df_r);
}

template <class G>
int terms_test(const typename G::model *m, const anova_terms *B, const anova_terms *A)
{
    std::vector<double> w, e;
    std::vector<int32_t> cols;
    const int64_t ms = ksettings.matsize;
    if (!work_array(&w, ms * ms) || !work_array(&e, ms)) return err_report(909);
    try {
        // Sized by the model's own matsize, which may differ from the current setting; the setting
        // serves only when the model holds none.
        cols.assign((size_t)(m->am.matsize > 0 ? m->am.matsize : ms), 0);
    } catch (...) {
        return err_report(909);
    }
    return terms_run<G>(m, B, A, cols.data(), e.data(), w.data());
}

// ytransform(): stripped and listed into "ytransform", or an old one
// dropped when the option is absent.
template <class G>
int take_ytransform(const typename G::model *m, syntax_ctx *sc)
{
    // One byte more than the 129 characters asked for, which leaves room for the closing zero.
    char name[130] = {};
    opt_string_arg(tok(), sc, "ytransform", 3, name, 129, 1);
    std::string s = name;
    const size_t a = s.find_first_not_of(' ');
    // Cuts blanks at both ends: in "  M " the first other character is at 2 and the last at 2, so
    // the length is 1. An argument of blanks alone becomes empty and is treated like an absent
    // option.
    s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
    if (s.empty()) {
        // transform_rows would otherwise pick up a matrix left under this name and test
        // transformed variables unasked.
        drop_est("ytransform");
        return 0;
    }
    return set_ytransform<G>(m, s.c_str());
}

// Allows options and nothing else. It has to run before each syntax_parse, because the context is
// a global one shared with other commands.
void syntax_setup(syntax_ctx *sc)
{
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
}

template <class G>
int matrix_cmd(typename G::model **out)
{
    int32_t k = 0;
    const void *stored = nobj_find(G::object, MAT_CLASS_EST, &k);
    if (!stored) return err_report(301);
    *out = G::load(stored);
    if (!*out) return err_report(909);
    const typename G::model *m = *out;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    syntax_setup(sc);
    if (int rc = syntax_parse(tok(), sc)) return rc;
    // Handled before test() and ytransform() are read, so either of them given along with
    // showorder is still unclaimed and gets reported as a leftover.
    if (opt_switch(tok(), sc, "showorder", 7, 0) == 1) {
        if (int rc = opt_report_leftover(tok(), sc)) return rc;
        return G::order(m, k);
    }
    char test[130] = {};
    opt_string_arg(tok(), sc, "test", 4, test, 129, 1);
    std::string name = test;
    const size_t a = name.find_first_not_of(' ');
    name = a == std::string::npos ? "" : name.substr(a, name.find_last_not_of(' ') - a + 1);
    if (name.empty()) {
        // Still report an option nothing takes before the missing test().
        if (int rc = opt_report_leftover(tok(), sc)) return rc;
        return err_report(198);
    }
    // The transformation comes before the constraints, so its listing is printed first, and it is
    // in the store when matrix_test asks for it.
    if (int rc = take_ytransform<G>(m, sc)) return rc;
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    std::vector<double> w;
    if (!work_array(&w, (int64_t)ksettings.matsize * ksettings.matsize)) return err_report(909);
    if (int rc = test_matrix_list<G>(m, name.c_str(), G::cons, w.data())) return rc;
    return matrix_test<G>(m);
}

template <class G>
int parse_terms(const typename G::model *m, anova_terms *B, anova_terms *A)
{
    // The text is read several times from this position: to find the options, to find the "/", to
    // check the first token and to read the terms. The options go first, so an error in them shows
    // before any message about a term.
    char *start = tok()->position;
    char *before;
    std::string t = next(&before);
    if (t == "/") return err_report(198);
    // The options after the terms.
    parse_ctx_point(tok(), start);
    // "/" is not a syntax word, so this runs over the error terms too and stops at the comma or
    // the end. That token is put back for syntax_parse.
    while (!(t = next(&before)).empty() && !syntax_word(t)) {
    }
    parse_ctx_point(tok(), before);
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    syntax_setup(sc);
    if (int rc = syntax_parse(tok(), sc)) return rc;
    if (int rc = take_ytransform<G>(m, sc)) return rc;
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    // A "/" starts the error terms.
    parse_ctx_point(tok(), start);
    char *error_at = nullptr;
    while (!termlist_end(t = next(&before))) {
    }
    // The position is now just behind the "/", which is where the error terms are read from later.
    if (t == "/") error_at = tok()->position;
    B->ngroups = A->ngroups = 0;
    parse_ctx_point(tok(), start);
    t = next(&before);
    // At least one tested term is required, so a line that opens with a comma or a syntax word is
    // refused before any variable is looked up.
    if (t.empty() || syntax_word(t) || name_is_syntax_word(t.c_str())) return err_report(198);
    parse_ctx_point(tok(), before);
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    if (int rc = parse_termlist<G>(m, B, vns)) return rc;
    // A is filled only after a "/"; otherwise its count stays 0, which terms_run takes as a test
    // against the residual.
    if (error_at) {
        parse_ctx_point(tok(), error_at);
        if (int rc = parse_termlist<G>(m, A, vns)) return rc;
    }
    return 0;
}

template <class G>
int run_command()
{
    using model_ptr = std::unique_ptr<typename G::model, void (*)(typename G::model *)>;
    using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;
    result_clear_all();
    if (_check_eclass() != G::eclass) return err_report(301);
    // The position may be null, in which case the current token serves as the text to classify.
    char *line = tok()->position ? tok()->position : tok()->token;
    const int kind = hypothesis_kind(line);
    int rc;
    if (kind == HYP_EMPTY) {
        typename G::model *m = nullptr;
        rc = matrix_cmd<G>(&m);
        // matrix_cmd may have failed after loading, so the model is freed here whatever rc is.
        G::free(m);
    } else if (kind == HYP_TERMS) {
        const void *stored = nobj_find_payload(G::object, MAT_CLASS_EST);
        // The deleter runs only for a non-null pointer, so both failures below, no stored model
        // and a failed load, leave nothing to free.
        model_ptr m(stored ? G::load(stored) : nullptr, G::free);
        if (!stored) {
            rc = err_report(301);
        } else if (!m) {
            rc = err_report(909);
        } else {
            // Declared after the model, so both term lists are destroyed before it.
            terms_ptr B(G::terms_new(m.get()), G::terms_free), A(G::terms_new(m.get()), G::terms_free);
            if (!B || !A) rc = err_report(909);
            else if (!(rc = parse_terms<G>(m.get(), B.get(), A.get())))
                rc = terms_test<G>(m.get(), B.get(), A.get());
        }
    } else {
        rc = err_report(198);
    }
    // A transformation lasts for one command. Every form passes here, also after an error, so the
    // next test starts from the untransformed variables.
    drop_est("ytransform");
    return rc;
}

}  // namespace

// ---- the current generation ------------------------------------------------------------
int manova_ytransform_list(const manova_model *m, const char *name, const char *stored, double *work)
{
    return ytransform_list<gen_cur>(m, name, stored, work);
}
int manova_set_ytransform(const manova_model *m, const char *name) { return set_ytransform<gen_cur>(m, name); }
int manova_test_matrix_list(const manova_model *m, const char *name, const char *stored, double *work)
{
    return test_matrix_list<gen_cur>(m, name, stored, work);
}
// The caller supplies the storage, matsize entries for eig and matsize x matsize for work;
// manovatest_matrix allocates them itself.
int manovatest_matrix_run(const manova_model *m, double *eig, double *work)
{
    return matrix_run<gen_cur>(m, eig, work);
}
int manovatest_matrix(const manova_model *m) { return matrix_test<gen_cur>(m); }
int manovatest_terms_run(const manova_model *m, const anova_terms *B, const anova_terms *A, int32_t *cols, double *eig,
                         double *work)
{
    return terms_run<gen_cur>(m, B, A, cols, eig, work);
}
int manovatest_terms(const manova_model *m, const anova_terms *B, const anova_terms *A)
{
    return terms_test<gen_cur>(m, B, A);
}
// The caller frees *out even after a nonzero return, and should set it to null beforehand, because
// a missing model returns before it is assigned.
int manovatest_matrix_cmd(manova_model **out) { return matrix_cmd<gen_cur>(out); }
int manovatest_parse_terms(const manova_model *m, anova_terms *B, anova_terms *A)
{
    return parse_terms<gen_cur>(m, B, A);
}
// The command's argument is not used; the line is taken from the interpreter's parse state.
int cmd_manovatest(int) { return run_command<gen_cur>(); }

// ---- version 10 --------------------------------------------------------------------------
int manova10_ytransform_list(const manova10_model *m, const char *name, const char *stored, double *work)
{
    return ytransform_list<gen_v10>(m, name, stored, work);
}
int manova10_test_matrix_list(const manova10_model *m, const char *name, const char *stored, double *work)
{
    return test_matrix_list<gen_v10>(m, name, stored, work);
}
int manovatest10_matrix_run(const manova10_model *m, double *eig, double *work)
{
    return matrix_run<gen_v10>(m, eig, work);
}
// There is no allocating twin among these functions, so cols, eig and work all come from the
// caller.
int manovatest10_terms_run(const manova10_model *m, const anova_terms *B, const anova_terms *A, int32_t *cols,
                           double *eig, double *work)
{
    return terms_run<gen_v10>(m, B, A, cols, eig, work);
}
int manovatest10_parse_terms(const manova10_model *m, anova_terms *B, anova_terms *A)
{
    return parse_terms<gen_v10>(m, B, A);
}
int cmd_manovatest10(int) { return run_command<gen_v10>(); }
