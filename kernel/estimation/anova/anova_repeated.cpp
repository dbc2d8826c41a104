// Repeated-measures options and analysis of both anova generations; see
// anova_repeated.h and anova10_repeated.h. Each routine is written once
// for a generation G (anova_repeated_gen.h).
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/estimation/anova/anova10_repeated.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated_gen.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

using namespace anova_rep;

// Cells and weights at or above this value count as missing, so the range tests below read x <
// MISSING. Results that cannot be computed, such as an epsilon with no usable covariance, are also
// stored as this value.
constexpr double MISSING = 0x1p1023;
constexpr int EST_KIND = 5;

// Variables and observations are both numbered from 1, hence typ[v - 1]. The cell is read from
// whatever store dsa_sys.cur points to at the time of the call.
inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// Callers turn a true result into return code 1, the code for a user break.
bool broke()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

// The dataset variable of variable j of the term at offset t.
template <class G>
int32_t term_var(const typename G::model *m, int32_t t, int j)
{
    // A position outside the model's variable list gives 0, which is no variable's number because
    // variables count from 1. A term_has search for a real variable therefore cannot match such a
    // slot.
    const int32_t p = G::pos(m, t, j);
    return p >= 0 && p < m->nvars ? m->vars[(size_t)p] : 0;
}

// Linear search of the term's variables by dataset number. Whether the variable enters as a factor
// or as continuous plays no part here.
template <class G>
bool term_has(const typename G::model *m, int32_t t, int32_t v)
{
    const int nv = G::nv(m, t);
    for (int j = 0; j < nv; ++j)
        if (term_var<G>(m, t, j) == v) return true;
    return false;
}

// Pattern, group and subject counts all end here once they pass INT32_MAX, since the numbers are
// kept in 32-bit integers.
int too_many()
{
    err_print("too many patterns\n");
    return 134;
}

// Looks one name of an option up among the dataset's variables; its
// number, or minus the code after the lookup's message.
int lookup_name(const char *name) { return varname_lookup_wild(name); }

// Gives the zero-based place of dataset variable v in m->vars, which also indexes m->kinds, or -1
// when the model does not use the variable.
template <class M>
int model_pos(const M *m, int32_t v)
{
    for (int32_t i = 0; i < m->nvars; ++i)
        if (m->vars[(size_t)i] == v) return i;
    return -1;
}

// ---- options ----------------------------------------------------------------------------

// opt_string_arg gives null when the interpreter's work-buffer stack is
// exhausted, after printing its message: the parse stops with 9710.
template <class G>
int parse_repeated(parse_ctx *tok, syntax_ctx *ctx, const typename G::model *m, anova_repeated_opts *o,
                   bool aweighted)
{
    // Cleared before anything can fail, because n is how the other routines tell whether the
    // option was given: parse_bse refuses its options when n is below 1, and repeated returns
    // 9126.
    o->n = 0;
    char buf[516];
    const char *txt = opt_string_arg(tok, ctx, "repeated", 3, buf, sizeof buf, ANOVA_REP_MAX);
    if (!txt) return 9710;
    if (!*txt) return broke() ? 1 : 0;
    std::vector<int32_t> vars;
    std::string all = txt;
    size_t i = 0;
    // Splits the text at blanks; runs of blanks and trailing blanks yield no name. Each name must
    // be a variable of the model (147 otherwise), must enter as a factor (144) and may appear just
    // once (141), since a repeated name would make two identical sort keys and two identical
    // subsets later on.
    while (i < all.size()) {
        while (i < all.size() && all[i] == ' ') ++i;
        size_t j = i;
        while (j < all.size() && all[j] != ' ') ++j;
        if (j > i) {
            const std::string name = all.substr(i, j - i);
            const int v = lookup_name(name.c_str());
            if (v <= 0) return -v;
            const int p = model_pos(m, v);
            if (p < 0) return err_report(147);
            if (!G::factor(m->kinds[(size_t)p])) return err_report(144);
            if (std::find(vars.begin(), vars.end(), v) != vars.end()) return err_report(141);
            vars.push_back(v);
        }
        i = j;
    }
    // The count is stored in full while the copy stops at ANOVA_REP_MAX, so var is not overrun; a
    // count above the limit is turned down by repeated with 9128.
    o->n = (int32_t)vars.size();
    for (size_t k = 0; k < vars.size() && k < ANOVA_REP_MAX; ++k) o->var[k] = vars[k];
    // Tested after the names and only when the option has content, so a misspelt name reports its
    // own error first and a fit with aweights but no repeated variables passes.
    if (aweighted) {
        err_print("aweights not allowed with repeated() option\n");
        return 406;
    }
    return broke() ? 1 : 0;
}

// Reads bse(), bseunit() and grouping(). It must run after parse_repeated on the same o, because
// it relies on o->n to decide whether these options are allowed. The outputs stay at -1 for each
// option not given, and repeated then picks its own default.
template <class G>
int parse_bse(parse_ctx *tok, syntax_ctx *ctx, const typename G::model *m, anova_repeated_opts *o)
{
    o->bse = -1;
    o->bseunit = -1;
    o->grouping = -1;
    std::vector<char> buf((size_t)G::bse_buffer);
    const char *txt = opt_string_arg(tok, ctx, "bse", 3, buf.data(), G::bse_buffer, 15);
    if (!txt) return 9710;
    if (*txt) {
        if (o->n < 1) {
            err_print(G::texts.only_with);
            return 198;
        }
        // Elements joined by the interaction letter or |; the current
        // generation's elements may carry i. or c.
        auto is_op = [](char c) { return c == G::interaction || c == '|'; };
        // Blanks separate tokens and are dropped, while an operator is a token of its own even
        // without blanks around it. Both "a|b" and "a | b" become the three tokens a, | and b.
        std::vector<std::string> toks;
        const std::string s = txt;
        for (size_t i = 0; i < s.size();) {
            if (s[i] == ' ') {
                ++i;
                continue;
            }
            if (is_op(s[i])) {
                toks.emplace_back(1, s[i]);
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && !is_op(s[j])) ++j;
            toks.push_back(s.substr(i, j - i));
            i = j;
        }
        std::vector<int32_t> vars;
        std::vector<uint8_t> kinds;
        // Names sit at even places and operators at odd ones, so the loop steps by two. An
        // operator in a name's place, as at the start of "|a" or in the middle of "a||b", is
        // rejected at once.
        for (size_t k = 0; k < toks.size(); k += 2) {
            std::string name = toks[k];
            uint8_t kind = 0;
            if (name.size() == 1 && is_op(name[0])) {
                err_print(G::texts.invalid);
                return 198;
            }
            // The prefix is removed only when something follows it, so "c.x" becomes x with kind 1
            // and "i.x" becomes x with kind 0. A name without a prefix also gets kind 0, the kind
            // of a factor.
            if (G::prefixes && name.size() > 2 && (name[0] == 'i' || name[0] == 'c') && name[1] == '.') {
                kind = name[0] == 'c' ? 1 : 0;
                name = name.substr(2);
            }
            const int v = lookup_name(name.c_str());
            if (v <= 0) return -v;
            if (model_pos(m, v) < 0) return err_report(147);
            vars.push_back(v);
            kinds.push_back(kind);
            // When another token follows a name, it must be a single operator with a further token
            // behind it. "a b" fails because b is no operator, and "a|" fails because nothing
            // comes after the bar.
            if (k + 1 < toks.size() &&
                ((toks[k + 1].size() != 1 || !is_op(toks[k + 1][0])) || k + 2 >= toks.size())) {
                err_print(G::texts.invalid);
                return 198;
            }
        }
        if (vars.size() > (size_t)ANOVA_MAX_VARS) {
            err_print(G::texts.invalid);
            return 198;
        }
        // idx counts the terms in the order G::next visits them, while t is the term's offset in
        // the model. o->bse keeps the count, and repeated converts it back to an offset with
        // G::at. The two must not be mixed.
        int32_t idx = 0;
        for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t), ++idx) {
            if (broke()) return 1;
            if (G::matches(m, t, vars, kinds)) {
                o->bse = idx;
                break;
            }
        }
        if (o->bse < 0) {
            err_print(G::texts.not_found);
            return 198;
        }
    }
    // bseunit() and grouping() follow the same rules and differ only in name, minimum length,
    // message and destination, so one loop serves both. An empty argument leaves the destination
    // at -1.
    struct one {
        const char *name;
        int min;
        const char *msg;
        int32_t *out;
    } ones[2] = {{"bseunit", 7, G::texts.bseunit_only, &o->bseunit}, {"grouping", 5, G::texts.grouping_only, &o->grouping}};
    for (const one &x : ones) {
        char b[130];
        const char *t = opt_string_arg(tok, ctx, x.name, x.min, b, sizeof b, 1);
        if (!t) return 9710;
        if (!*t) continue;
        if (o->n < 1) {
            err_print(x.msg);
            return 198;
        }
        const int v = lookup_name(t);
        if (v <= 0) return -v;
        // Subjects and groups are told apart by numeric values.
        const storage_type ty = dsa_sys.cur->typ[v - 1];
        if (storage_type_is_str(ty) || ty == ST_STRL) return err_report(109);
        *x.out = v;
    }
    return broke() ? 1 : 0;
}

// ---- term tests ---------------------------------------------------------------------------

template <class G>
int term_contains(const typename G::model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb)
{
    // True when the term holds every variable of a and none of b. Variables outside both lists do
    // not matter: with a = {x} and b = {z}, a term in x and s passes and one in x and z does not.
    // An empty list imposes no condition.
    for (int i = 0; i < na; ++i)
        if (!term_has<G>(m, t, a[i])) return 0;
    for (int i = 0; i < nb; ++i)
        if (term_has<G>(m, t, b[i])) return 0;
    return 1;
}

// True when the term has no variable outside a. A term without variables passes too, so this test
// alone does not show that the term uses a; repeated combines it with term_contains to find the
// term made of exactly the variables in a.
template <class G>
int term_within(const typename G::model *m, int32_t t, const int32_t *a, int na)
{
    const int nv = G::nv(m, t);
    for (int j = 0; j < nv; ++j) {
        const int32_t v = term_var<G>(m, t, j);
        if (std::find(a, a + na, v) == a + na) return 0;
    }
    return 1;
}

// The degrees of freedom come out of the partial sum of squares computation, whose other two
// results are dropped here. On failure its code is returned and *df is left untouched.
template <class G>
int term_df(const typename G::model *m, int32_t t, int32_t *df)
{
    double ss = 0, F = 0;
    int32_t d = 0;
    if (int rc = G::partial_ss(m, t, &ss, &F, &d)) return rc;
    *df = d;
    return 0;
}

}  // namespace

// The public functions from here to anova10_term_df only bind the templates to a generation:
// gen_cur for the current model type and gen_v10 for the version-10 one. A change of behaviour
// belongs in the template, where it reaches both.
int anova_parse_repeated(parse_ctx *tok, syntax_ctx *ctx, const anova_model *m, anova_repeated_opts *o,
                         bool aweighted)
{
    return parse_repeated<gen_cur>(tok, ctx, m, o, aweighted);
}
int anova10_parse_repeated(parse_ctx *tok, syntax_ctx *ctx, const anova10_model *m, anova_repeated_opts *o,
                           bool aweighted)
{
    return parse_repeated<gen_v10>(tok, ctx, m, o, aweighted);
}
int anova_parse_bse(parse_ctx *tok, syntax_ctx *ctx, const anova_model *m, anova_repeated_opts *o)
{
    return parse_bse<gen_cur>(tok, ctx, m, o);
}
int anova10_parse_bse(parse_ctx *tok, syntax_ctx *ctx, const anova10_model *m, anova_repeated_opts *o)
{
    return parse_bse<gen_v10>(tok, ctx, m, o);
}
int anova_term_contains(const anova_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb)
{
    return term_contains<gen_cur>(m, t, a, na, b, nb);
}
int anova10_term_contains(const anova10_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb)
{
    return term_contains<gen_v10>(m, t, a, na, b, nb);
}
int anova_term_within(const anova_model *m, int32_t t, const int32_t *a, int na)
{
    return term_within<gen_cur>(m, t, a, na);
}
int anova10_term_within(const anova10_model *m, int32_t t, const int32_t *a, int na)
{
    return term_within<gen_v10>(m, t, a, na);
}
int anova_term_df(const anova_model *m, int32_t t, int32_t *df) { return term_df<gen_cur>(m, t, df); }
int anova10_term_df(const anova10_model *m, int32_t t, int32_t *df) { return term_df<gen_v10>(m, t, df); }

// Reorders the N entries of index variable idx by the key variables. The sorter takes a list ended
// by 0, so eight keys need the nine slots of list; more keys give 9129. Out of memory (909) is
// passed through err_report, while other codes return as they are.
int anova_rep_sort(const int32_t *keys, int n, int idx, int64_t N, int keep)
{
    if (n > 8) return 9129;
    int32_t list[9];
    for (int i = 0; i < n; ++i) list[i] = keys[i];
    list[n] = 0;
    const int rc = sort_index_by_vars(list, idx, N, keep);
    return rc == 909 ? err_report(909) : rc;
}

// ---- contrasts, sandwich, epsilons ----------------------------------------------------

int anova_rep_var_contrasts(const double *x, int F, double *rows, int cap_rows)
{
    // Builds one contrast per level after the lowest, comparing it with all lower levels. The
    // levels are the sorted distinct values, and sum starts as the number of entries at the lowest
    // one. x must have at least one entry, because lv[0] is read.
    std::vector<double> lv(x, x + F);
    std::sort(lv.begin(), lv.end());
    lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
    const int L = (int)lv.size();
    double sum = 0;
    for (int i = 0; i < F; ++i)
        if (x[i] == lv[0]) sum += 1;
    int r = 0;
    // With c entries at level mm and sum entries below it, the row holds c at the lower entries,
    // -sum at the level and 0 above, so it adds to zero. For x = 1, 1, 2, 3 the rows are 1, 1, -2,
    // 0 and 1, 1, 1, -3. Rows are orthogonal because a later row is constant wherever an earlier
    // one is non-zero.
    for (int mm = 1; mm < L && r < cap_rows; ++mm, ++r) {
        double c = 0;
        for (int i = 0; i < F; ++i)
            if (x[i] == lv[(size_t)mm]) c += 1;
        for (int i = 0; i < F; ++i)
            rows[(size_t)r * F + i] = x[i] < lv[(size_t)mm] ? c : (x[i] == lv[(size_t)mm] ? -sum : 0.0);
        // The level just handled joins the lower ones. Adding c before row mm is filled would
        // break its zero sum.
        sum += c;
    }
    return r;
}

// Contrasts for the joint effect of nv variables over F patterns. vals holds one row of F values
// per variable; rows needs space for up to F - 1 rows of length F. The return value is the number
// of rows, which is 0 if a variable takes just one value, since it then offers no contrast.
int anova_rep_contrasts(const double *vals, int nv, int F, double *rows)
{
    if (F < 2 || nv < 1) return 0;
    std::vector<double> cur((size_t)F * F), nw((size_t)F * F), prod;
    int R = anova_rep_var_contrasts(vals, F, cur.data(), F - 1);
    // Each further variable multiplies every row so far by each of its own rows, entry by entry.
    // For 1, 1, 2, 2 and 1, 2, 1, 2 the single rows are 2, 2, -2, -2 and 2, -2, 2, -2, and their
    // product is 4, -4, -4, 4.
    for (int v = 1; v < nv; ++v) {
        const int r = anova_rep_var_contrasts(vals + (size_t)v * F, F, nw.data(), F - 1);
        prod.assign((size_t)std::max(R * r, 1) * F, 0.0);
        for (int l = 0; l < R; ++l)
            for (int k = 0; k < r; ++k)
                for (int i = 0; i < F; ++i)
                    prod[(size_t)(l * r + k) * F + i] = cur[(size_t)l * F + i] * nw[(size_t)k * F + i];
        R *= r;
        // F patterns admit at most F - 1 independent contrasts, and the buffers are sized for
        // that. When the variables are not fully crossed the product can be larger: two variables
        // that each take four values over F = 4 patterns give 9 rows, of which the first 3 are
        // kept.
        if (R > F - 1) R = F - 1;
        cur.assign(prod.begin(), prod.begin() + (size_t)R * F);
        cur.resize((size_t)F * F);
    }
    for (int l = 0; l < R; ++l) {
        double ss = 0;
        for (int i = 0; i < F; ++i) ss += cur[(size_t)l * F + i] * cur[(size_t)l * F + i];
        // Rows are scaled to unit length, so 4, -4, -4, 4 is divided by 8 and becomes 0.5, -0.5,
        // -0.5, 0.5. A product row can be zero throughout; dividing it by 1 keeps it zero instead
        // of producing NaN.
        const double d = ss > 0 ? std::sqrt(ss) : 1.0;
        for (int i = 0; i < F; ++i) rows[(size_t)l * F + i] = cur[(size_t)l * F + i] / d;
    }
    return R;
}

// Computes A = M S M', the covariance of the R contrasts, where M is R x F and ss is the row
// stride of S, not a sum of squares. Whole rows of S are read, so both of its triangles must be
// filled, as anova_rep_pooled leaves them.
void anova_rep_sandwich(const double *M, int R, int F, const double *S, int64_t ss, double *A)
{
    std::vector<double> MS((size_t)R * F, 0.0);
    for (int j = 0; j < R; ++j)
        for (int k = 0; k < F; ++k) {
            double c = 0;
            for (int l = 0; l < F; ++l) c += M[(size_t)j * F + l] * S[(size_t)l * ss + k];
            MS[(size_t)j * F + k] = c;
        }
    // The result is symmetric, so just the lower triangle is summed and each value is written to
    // both places. This also makes the two halves identical to the last bit.
    for (int j = 0; j < R; ++j)
        for (int q = 0; q <= j; ++q) {
            double c = 0;
            for (int k = 0; k < F; ++k) c += MS[(size_t)j * F + k] * M[(size_t)q * F + k];
            A[(size_t)j * R + q] = c;
            A[(size_t)q * R + j] = c;
        }
}

// Both epsilons measure how far A is from a multiple of the identity. The outputs are set to
// missing first, so each early return leaves whatever has not been computed as missing.
void anova_rep_epsilons(const double *A, int R, double box, double n_bse, double df_bse, double *gg, double *hf)
{
    *gg = MISSING;
    *hf = MISSING;
    if (R < 1) return;
    // t1 is the trace of A and t2 the sum of its squared entries, which for a symmetric A is the
    // trace of A times A. The first epsilon is t1 squared over R t2: the 3 x 3 identity gives 9 /
    // (3 * 3) = 1, while the diagonal 1, 0 gives 1 / (2 * 1) = 0.5.
    double t1 = 0, t2 = 0;
    for (int i = 0; i < R; ++i) {
        t1 += A[(size_t)i * R + i];
        for (int j = 0; j < R; ++j) t2 += A[(size_t)i * R + j] * A[(size_t)i * R + j];
    }
    // Written as a negation so that a NaN sum is caught together with a zero matrix.
    if (!(t2 > 0)) return;
    double g = t1 * t1 / ((double)R * t2);
    // Rounding can put a sphere's epsilon a hair above 1, and that of a
    // covariance of rank one a hair below its bound 1/R, which is Box's
    // epsilon when the term's df is R.
    if (g > 1 && g < 1 + 1e-12) g = 1;
    if (box < MISSING && g < box && g > box * (1 - 1e-12)) g = box;
    // Beyond the rounding allowance above, a value outside the range from box to 1 is not
    // reported, and the second epsilon, which is built from it, stays missing as well.
    if (!std::isfinite(g) || g > 1 || (box < MISSING && g < box)) return;
    *gg = g;
    // The second epsilon is (n R g - 2) / (R (df - R g)). With n = 10, df = 9, R = 2 and g = 0.75
    // it is 13 / 15, about 0.867. It is not capped at 1: g = 1 with the same counts gives 18 / 14.
    // A zero denominator or a non-positive result leaves only this one missing.
    const double den = (double)R * (df_bse - (double)R * g);
    if (den == 0) return;
    const double h = (n_bse * R * g - 2) / den;
    if (std::isfinite(h) && h > 0) *hf = h;
}

// Pools the within-group covariance of the F patterns over subjects with all F rows. Rows must be
// sorted by group, then subject, then pattern, with at most F rows per subject, because the
// position within a subject decides the column. Returns 1 when S was scaled, 0 when there were no
// degrees of freedom to scale by, and -407 when weights vary within a subject.
int anova_rep_pooled(const int32_t *group, const int32_t *subject, const double *w, const double *y, int64_t N, int F,
                     double *S, int64_t ss)
{
    std::vector<double> x((size_t)F, 0.0), s((size_t)F, 0.0);
    for (int i = 0; i < F; ++i)
        for (int j = 0; j < F; ++j) S[(size_t)i * ss + j] = 0;
    double Q = 0, W = 0;
    int64_t k = 0;
    int32_t g = N > 0 ? group[0] : 0;
    while (k < N) {
        const int32_t u = subject[k];
        const double v = w[k];
        bool complete = true;
        // The remaining rows may reach into later groups, but none of those can contain a complete
        // subject, so closing the current group below is enough.
        if (N - k < F) {
            // Not enough left for a complete subject; the weights of
            // every subject left must still agree.
            for (int64_t q = k + 1; q < N; ++q)
                if (subject[q] == subject[q - 1] && w[q] != w[q - 1]) {
                    err_print("weights not constant for same observation across repeated variables\n");
                    return -407;
                }
            k = N;
            complete = false;
        } else {
            // Reads the subject's rows into x and leaves k at the first row of the next one. If
            // the subject changes early, x is only partly filled and is not added; the weights of
            // the rows that were read have still been checked.
            for (int mm = 0; mm < F; ++mm) {
                if (k >= N || subject[k] != u) {
                    complete = false;
                    break;
                }
                if (w[k] != v) {
                    err_print("weights not constant for same observation across repeated variables\n");
                    return -407;
                }
                x[(size_t)mm] = y[k];
                ++k;
            }
        }
        // Only the lower triangle of S is built up here, as raw weighted cross products. The
        // group's weighted sums go to s and its total weight to W.
        if (complete) {
            W += v;
            for (int i = 0; i < F; ++i) {
                s[(size_t)i] += v * x[(size_t)i];
                for (int j = 0; j <= i; ++j) S[(size_t)i * ss + j] += v * x[(size_t)i] * x[(size_t)j];
            }
        }
        // While the group goes on, the next subject follows. At a change of group or at the end of
        // the data the code below closes the group, so that each group is centred on its own
        // means.
        if (k < N && group[k] == g) continue;
        if (k < N) g = group[k];
        // Turns the group's raw products into products about its means. For F = 2 and subjects (1,
        // 2) and (3, 4) with weight 1, the first entry is 10 - 4 * 4 / 2 = 2 and Q grows by 2 - 1
        // = 1. A group with no complete subject has W = 0 and adds nothing.
        if (W > 0) {
            for (int i = 0; i < F; ++i)
                for (int j = 0; j <= i; ++j) S[(size_t)i * ss + j] -= s[(size_t)i] * s[(size_t)j] / W;
            Q += W - 1;
        }
        W = 0;
        std::fill(s.begin(), s.end(), 0.0);
    }
    const int flag = Q > 0 ? 1 : 0;
    // Divides by the pooled degrees of freedom if there are some, then copies the lower triangle
    // to the upper one, which the sandwich product reads.
    for (int i = 0; i < F; ++i)
        for (int j = 0; j <= i; ++j) {
            if (flag) S[(size_t)i * ss + j] /= Q;
            S[(size_t)j * ss + i] = S[(size_t)i * ss + j];
        }
    return flag;
}

// ---- the analysis -------------------------------------------------------------------------

namespace {

// A "_delete" system temporary, dropped by the command's clean-up.
int new_var(storage_type type) { return fv_delete_var_new(type); }

// Drops a kind-5 object of the name, then stores the bytes with the second
// attribute word tag.
int store_obj(const char *name, int16_t tag, int32_t attr, const void *bytes, uint64_t size)
{
    // The old object is freed first so that the name refers to a single object of this kind. If
    // storing fails, the estimation results are cleared, and the code is 1 when a break caused the
    // failure and 950 otherwise.
    if (void *old = nobj_find(name, EST_KIND, nullptr)) nobj_free(old);
    if (!nobj_alloc_copy_attrs(name, EST_KIND, attr, tag, -1, bytes, size)) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    return 0;
}

// Compiles the weight expression the regression was fitted with, e(wexp)
// without its "=", into e; *found tells whether the fit had one. 0 or the
// compiler's code.
int fit_weight_expr(compiled_expr *e, bool *found)
{
    *found = false;
    if (eret_lookup("wexp") != RESULT_STRING) return 0;
    // The text is read into a fixed buffer of 4096 bytes and then cut at its terminating zero.
    std::string text(4096, '\0');
    result_found_text(text.data(), (int)text.size());
    text.resize(std::strlen(text.c_str()));
    // The compiler takes a text without blanks outside quotes.
    std::string expr;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"') {
            quote = c;
        } else if (c == ' ') {
            continue;
        }
        expr += c;
    }
    // Done after the blanks are gone, so "= w * 2" has become "=w*2" and now turns into "w*2". If
    // nothing is left, the fit counts as unweighted.
    if (!expr.empty() && expr[0] == '=') expr.erase(0, 1);
    if (expr.empty()) return 0;
    parse_ctx tok{};
    expr_reset(e);
    // Names resolve against the dataset's variables.
    e->var_names = dsa_sys.mirror.nam;
    // The name table is lent to the expression for the compilation only. Both fields are reset
    // before rc is looked at, so e keeps no pointer into the dataset's names on success or on
    // failure.
    e->var_count = static_cast<int32_t>(dsa_sys.mirror.K);
    const int rc = expr_compile_text(&tok, expr.c_str(), e, EXPR_EXPECT_NUMERIC);
    e->var_names = nullptr;
    e->var_count = 0;
    if (rc) return rc;
    *found = true;
    return 0;
}

// The elements of the error term at offset t in the fit's stripe that
// carry a non-zero sum of weights.
int fit_levels(const anova_model *m, int32_t t, int64_t *count)
{
    *count = 0;
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cs) return err_report(301);
    // The cell columns count from 1 and the stripe's elements from 0. The loop stops at once if
    // first is negative and does not run past the stripe's end, so a term without columns counts 0
    // levels.
    const int32_t first = anova_cell_col(m, t, 0) - 1;
    const int32_t n = anova_term_ncells(m, t);
    for (int32_t j = first; j >= 0 && j < first + n && j < cs->nel; ++j) {
        const ms_element *el = cs->heap[j].h_el;
        const ms_term *term = el ? el->term : nullptr;
        const int type = term ? term->type : -1;
        double sw = 0;
        // The weight sum is looked up by the element's level, in the factor's record or in the
        // interaction's. An absent array or a level out of range leaves sw at 0, and the element
        // is not counted.
        if (type == MS_TT_factor) {
            const auto *f = static_cast<const ms_fterm *>(term->rec);
            if (f->sumw && el->level >= 0 && el->level < f->nlevels) sw = f->sumw[el->level];
        } else if (type == MS_TT_interaction) {
            const auto *it = static_cast<const ms_iterm *>(term->rec);
            if (it->nfacs == 0) continue;
            if (it->sumw && el->level >= 0 && el->level < it->ncombos) sw = it->sumw[el->level];
        } else {
            err_print("SHOULD NOT HAPPEN!\n");
            return 9922;
        }
        if (sw != 0) ++*count;
    }
    return 0;
}

template <class G>
int repeated(const typename G::model *m, const anova_repeated_opts *o, syntax_ctx *ctx)
{
    // Numbers patterns, groups and subjects, pools the covariance over complete subjects, then
    // derives the epsilons for each tested set of repeated variables. The order matters: every
    // sort reuses the same index variable, and the last one fixes the row order on which the
    // covariance and the contrasts depend.
    if (o->n <= 0) return 9126;
    if (o->n > ANOVA_REP_MAX) return 9128;
    const int n = o->n;
    const int32_t *rep = o->var;
    // The between-subjects error term.
    int32_t et = -1;
    // A term named in bse() is used directly. Otherwise the error term is the one made of all the
    // model's factors that are not repeated: with factors person, drug and drug repeated, it is
    // the term in person alone. If no term fits, et stays -1 and the result is 421.
    if (o->bse >= 0) {
        et = G::at(m, o->bse);
    } else {
        std::vector<int32_t> cand;
        for (int32_t i = 0; i < m->nvars; ++i) {
            const uint8_t k = m->kinds[(size_t)i];
            const int32_t v = m->vars[(size_t)i];
            if (G::factor(k) && std::find(rep, rep + n, v) == rep + n) cand.push_back(v);
        }
        if (!cand.empty() && cand.size() <= (size_t)ANOVA_MAX_VARS) {
            const std::vector<uint8_t> kinds(cand.size(), 0);
            for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t))
                if (G::matches(m, t, cand, kinds)) {
                    et = t;
                    break;
                }
        }
    }
    if (et < 0) return err_report(421);
    int32_t df_bse = 0;
    if (int rc = term_df<G>(m, et, &df_bse)) return rc;

    // The sample index and the weights: the weight pass first, so that the
    // index lists the final e(sample).
    dsa_store *ds = dsa_sys.cur;
    const int esv = varname_find_last_e();
    if (esv <= 0) return err_report(301);
    const int64_t nobs = (int64_t)dsa_nobs(ds);
    // Limits that are unset or beyond the data fall back to the first and last observation.
    const int64_t first = ctx->first > 0 ? ctx->first : 1;
    const int64_t last = ctx->last > 0 && ctx->last <= nobs ? ctx->last : nobs;
    // Holds observation numbers, one per sample row; a double represents them exactly up to 2 to
    // the power 53.
    const int idx = new_var(ST_DOUBLE);
    if (idx < 0) return -idx;
    const int wv = new_var(ST_DOUBLE);
    if (wv < 0) return -wv;
    // The weight of the command line, else (after a current fit) the one
    // the regression was fitted with: the pooled covariance needs the
    // weights that made the fit, and checks that they are constant within
    // each subject.
    compiled_expr fit_weight{};
    // Frees the values of the fitted weight expression on every way out, including the many early
    // returns below.
    struct release {
        compiled_expr *e;
        ~release() { expr_free_values(e); }
    } fit_weight_release{&fit_weight};
    compiled_expr *wexpr = ctx->has_weight ? ctx->exp_expr : nullptr;
    if (!wexpr && std::is_same<G, gen_cur>::value) {
        bool found = false;
        if (int rc = fit_weight_expr(&fit_weight, &found)) return rc;
        if (found) wexpr = &fit_weight;
    }
    const bool weighted = wexpr != nullptr;
    // Each observation gets a weight, 1 where no expression applies. A weight that is zero,
    // negative, missing or NaN becomes 0 and takes the observation out of e(sample); the negated
    // tests are what catches NaN.
    for (int64_t i = 1; i <= nobs; ++i) {
        double wt = 1;
        if (i >= first && i <= last && weighted) {
            wt = expr_eval_obs(ctx, wexpr, i);
            if (!(wt > 0) || !(wt < MISSING)) {
                // e(sample) is a byte marker; any other type is left
                // as its own type requires.
                switch (ds->typ[esv - 1]) {
                case ST_BYTE: dsa_store_val(ds, esv, (uint64_t)i, (int8_t)0); break;
                case ST_INT: dsa_store_val(ds, esv, (uint64_t)i, (int16_t)0); break;
                case ST_LONG: dsa_store_val(ds, esv, (uint64_t)i, (int32_t)0); break;
                case ST_FLOAT: dsa_store_val(ds, esv, (uint64_t)i, 0.0f); break;
                case ST_DOUBLE: dsa_store_val(ds, esv, (uint64_t)i, 0.0); break;
                default: break;
                }
                wt = 0;
            }
        }
        dsa_put_double(ds, wv, (uint64_t)i, wt);
    }
    // Packs the numbers of the sample's observations into entries 1 to N of idx. From here on k is
    // a place in that list and ob = obs_at(k) the observation it stands for.
    int64_t N = 0;
    for (int64_t i = first; i <= last; ++i)
        if (cell(esv, i) != 0 && cell(esv, i) < MISSING) dsa_put_double(ds, idx, (uint64_t)++N, (double)i);
    auto obs_at = [&](int64_t k) { return (int64_t)cell(idx, k); };
    auto sort_by = [&](const std::vector<int32_t> &keys, int keep) {
        return anova_rep_sort(keys.data(), (int)keys.size(), idx, N, keep);
    };

    // Patterns.
    int64_t F = 0;
    {
        // After sorting on the repeated variables, a new pattern starts wherever one of them
        // changes. F is the number of distinct combinations present: two variables with 2 and 3
        // values, fully crossed, give 6. The first row is forced to count, since its values could
        // equal the zeros in held.
        if (int rc = sort_by(std::vector<int32_t>(rep, rep + n), 1)) return rc;
        std::vector<double> held((size_t)n, 0.0);
        for (int64_t k = 1; k <= N; ++k) {
            const int64_t ob = obs_at(k);
            bool diff = k == 1;
            for (int j = 0; j < n; ++j) {
                const double x = cell(rep[j], ob);
                if (x != held[(size_t)j]) diff = true;
                held[(size_t)j] = x;
            }
            if (diff && ++F > INT32_MAX) return too_many();
        }
    }
    // Groups.
    const int gv = new_var(ST_LONG);
    if (gv < 0) return -gv;
    // Without bseunit() the subject is the first variable of the error term. Without grouping()
    // the term's other variables define the groups, so an error term in a and b has subjects a
    // within groups b. If no other variable is left, all rows form group 1.
    const int32_t subj = o->bseunit > 0 ? o->bseunit : term_var<G>(m, et, 0);
    {
        std::vector<int32_t> held;
        if (o->grouping > 0) {
            held.push_back(o->grouping);
        } else {
            const int nv = G::nv(m, et);
            for (int j = 0; j < nv; ++j)
                if (term_var<G>(m, et, j) != subj) held.push_back(term_var<G>(m, et, j));
        }
        std::vector<int32_t> keys = held;
        keys.push_back(subj);
        if (int rc = sort_by(keys, 0)) return rc;
        std::vector<double> hv(held.size(), 0.0);
        int64_t g = 0;
        for (int64_t k = 1; k <= N; ++k) {
            const int64_t ob = obs_at(k);
            bool diff = k == 1;
            for (size_t j = 0; j < held.size(); ++j) {
                const double x = cell(held[j], ob);
                if (x != hv[j]) diff = true;
                hv[j] = x;
            }
            if (diff && ++g > INT32_MAX) return too_many();
            // Stored under the observation and not under k, so the number stays with its row when
            // the index is sorted again. The subject numbers below are kept the same way.
            dsa_put_long(ds, gv, (uint64_t)ob, (int32_t)g);
        }
        if (o->grouping > 0) {
            const char *gname = est_var_name(o->grouping);
            if (int rc = store_obj("gpvnm", 10, (int32_t)std::strlen(gname), gname, std::strlen(gname))) return rc;
        }
    }
    // Subjects.
    const int sv = new_var(ST_LONG);
    if (sv < 0) return -sv;
    {
        // This order puts each subject's rows together and its patterns in ascending order, which
        // is what anova_rep_pooled needs to take the position within a subject as the column.
        std::vector<int32_t> keys = {gv, subj};
        keys.insert(keys.end(), rep, rep + n);
        if (int rc = sort_by(keys, 0)) return rc;
        int64_t s = 0;
        double hg = 0, hs = 0;
        int64_t c = 0;
        for (int64_t k = 1; k <= N; ++k) {
            const int64_t ob = obs_at(k);
            const double gk = cell(gv, ob), sk = cell(subj, ob);
            // A change of group also starts a new subject, so the same identifier in two groups
            // counts as two subjects.
            if (k == 1 || gk != hg || sk != hs) {
                hg = gk;
                hs = sk;
                if (++s > INT32_MAX) return too_many();
                c = 0;
            } else if (c >= 1) {
                const int64_t pr = obs_at(k - 1);
                bool same = true;
                for (int j = 0; j < n; ++j)
                    if (cell(rep[j], pr) != cell(rep[j], ob)) same = false;
                if (same) return err_report(422);
            }
            ++c;
            dsa_put_long(ds, sv, (uint64_t)ob, (int32_t)s);
        }
    }
    // N_bse: the levels of the error term that the fit holds with a
    // non-zero sum of weights, read from its elements of the fit's stripe
    // (a version-10 design holds exactly those as its cells). A range or a
    // dropped weight narrows the analysis, not the fit's levels, which go
    // with its df_bse.
    int64_t n_bse = 0;
    if constexpr (std::is_same_v<G, gen_v10>) {
        n_bse = G::ncells(m, et);
    } else {
        const int rc = fit_levels(m, et, &n_bse);
        if (rc) return rc;
    }
    // Pooled covariance.
    const int64_t ms = ksettings.matsize;
    // Checked before the F x F allocation, and it also keeps F within the matrix size limit before
    // it is cast to int.
    if (F >= ms) return 9131;
    std::vector<double> S;
    std::vector<int32_t> grp, sub;
    std::vector<double> wts, ys;
    try {
        S.assign((size_t)F * (size_t)F, 0.0);
        grp.resize((size_t)N);
        sub.resize((size_t)N);
        wts.resize((size_t)N);
        ys.resize((size_t)N);
    } catch (...) {
        return err_report(909);
    }
    // The arrays are filled in the order of the last sort. idx must not be sorted again
    // afterwards, because the contrasts below read pattern values through obs_at using places
    // found in sub.
    for (int64_t k = 1; k <= N; ++k) {
        const int64_t ob = obs_at(k);
        grp[(size_t)k - 1] = (int32_t)cell(gv, ob);
        sub[(size_t)k - 1] = (int32_t)cell(sv, ob);
        wts[(size_t)k - 1] = cell(wv, ob);
        ys[(size_t)k - 1] = cell(m->depvar, ob);
    }
    const int flag = anova_rep_pooled(grp.data(), sub.data(), wts.data(), ys.data(), N, (int)F, S.data(), F);
    if (flag < 0) return -flag;
    // The class is switched to E only while the matrix is stored and labelled. It is set back
    // before either result is tested, so the error returns do not leave the changed setting
    // behind.
    matst.matrix_class = MAT_CLASS_E;
    const bool stored = mat_store("Srep", MAT_SYMMETRIC, S.data(), F, 0, (int32_t)F - 1, 0, (int32_t)F - 1) != nullptr;
    int src = stored ? ms_set_default_both("Srep", MAT_CLASS_E) : 0;
    matst.matrix_class = MAT_CLASS_EST;
    if (!stored) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    if (src) return src;

    // The first complete subject's patterns give the contrasts.
    int64_t h = -1;
    {
        // Runs one step past N to close the last subject; the test for k == N + 1 comes first, so
        // sub is not read beyond its end. With F = 3 and subjects 1, 1, 2, 2, 2 the first has two
        // rows and is passed over, and h becomes 3, the place where the second starts.
        int64_t start = 1, c = 0;
        for (int64_t k = 1; k <= N + 1; ++k) {
            if (k == N + 1 || (k > 1 && sub[(size_t)k - 1] != sub[(size_t)k - 2])) {
                if (c == F) {
                    h = start;
                    break;
                }
                start = k;
                c = 0;
            }
            ++c;
        }
    }
    // One slot per non-empty subset of the repeated variables, 15 being enough for four of them. A
    // slot left at -1 belongs to a subset that was not tested, while a missing value marks a
    // tested one whose epsilon could not be computed.
    double box[15], gg[15], hf[15];
    std::fill(box, box + 15, -1.0);
    std::fill(gg, gg + 15, -1.0);
    std::fill(hf, hf + 15, -1.0);
    int p = 0;
    const int nsub = (1 << n) - 1;
    // The bits of M choose the subset: bit j stands for rep[j]. With two variables, M = 1 is the
    // first, 2 the second and 3 both, and the results go to slot M - 1.
    for (int M = 1; M <= nsub; ++M) {
        if (broke()) return 1;
        const int i = M - 1;
        std::vector<int32_t> in, out;
        for (int j = 0; j < n; ++j) (M >> j & 1 ? in : out).push_back(rep[j]);
        int32_t own = -1;
        bool tested = false;
        // Looks at the terms that hold all chosen repeated variables and none of the others. own
        // is the one made of exactly these; tested is set when such a term, possibly with
        // between-subject variables as well, has an errterm other than -2. A subset needs both to
        // be reported.
        for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t)) {
            if (!term_contains<G>(m, t, in.data(), (int)in.size(), out.data(), (int)out.size())) continue;
            if (term_within<G>(m, t, in.data(), (int)in.size())) own = t;
            if (G::errterm(m, t) != -2) tested = true;
        }
        if (own < 0 || !tested) continue;
        int32_t df = 0;
        if (int rc = term_df<G>(m, own, &df)) return rc;
        // The lower bound 1 / df: a term with 3 degrees of freedom gives 0.333. It also serves as
        // the smallest value anova_rep_epsilons accepts.
        const double b = df >= 1 ? 1.0 / df : MISSING;
        double g = MISSING, hh = MISSING;
        if (flag == 1 && h > 0) {
            // The F rows of the complete subject at h run through the patterns in sorted order, so
            // entry q here matches row and column q of S.
            std::vector<double> vals((size_t)in.size() * F);
            for (size_t v = 0; v < in.size(); ++v)
                for (int64_t q = 0; q < F; ++q) vals[v * F + q] = cell(in[v], obs_at(h + q));
            std::vector<double> rows((size_t)F * F, 0.0);
            const int R = anova_rep_contrasts(vals.data(), (int)in.size(), (int)F, rows.data());
            if (R > 0) {
                std::vector<double> A((size_t)R * R, 0.0);
                anova_rep_sandwich(rows.data(), R, (int)F, S.data(), F, A.data());
                anova_rep_epsilons(A.data(), R, b, (double)n_bse, (double)df_bse, &g, &hh);
            }
        }
        // p numbers the tested subsets without gaps, for the names of the results, whereas the
        // arrays keep the subset's own slot. If only M = 1 and M = 3 are tested, gg2 describes M =
        // 3, whose value sits in gg[2].
        ++p;
        box[i] = b;
        gg[i] = g;
        hf[i] = hh;
        std::string names;
        for (size_t v = 0; v < in.size(); ++v) {
            if (v) names += " ";
            names += est_var_name(in[v]);
        }
        char nm[32];
        std::snprintf(nm, sizeof nm, "repvar%d", p);
        if (!names.empty()) eret_set_macro(nm, names.c_str(), -1);
        std::snprintf(nm, sizeof nm, "box%d", p);
        eret_set_scalar(nm, b, -1);
        std::snprintf(nm, sizeof nm, "gg%d", p);
        eret_set_scalar(nm, g, -1);
        std::snprintf(nm, sizeof nm, "hf%d", p);
        eret_set_scalar(nm, hh, -1);
    }
    // The arrays are stored whole, all 15 slots, with the number of subsets in use as the
    // attribute, so a reader must take nsub from there and not from the size.
    if (int rc = store_obj("repeated", 11, n * 4, rep, (uint64_t)n * 4)) return rc;
    if (int rc = store_obj("gg", 12, nsub, gg, sizeof gg)) return rc;
    if (int rc = store_obj("hf", 12, nsub, hf, sizeof hf)) return rc;
    if (int rc = store_obj("box", 12, nsub, box, sizeof box)) return rc;
    const char *sname = est_var_name(subj);
    if (int rc = store_obj("subv", 10, (int32_t)std::strlen(sname), sname, std::strlen(sname))) return rc;
    // This is the error term's offset in the model, not its ordinal as in o->bse.
    if (int rc = store_obj("beto", 13, 1, &et, sizeof et)) return rc;
    std::string all;
    for (int j = 0; j < n; ++j) {
        if (j) all += " ";
        all += est_var_name(rep[j]);
    }
    if (!all.empty()) eret_set_macro("repvars", all.c_str(), -1);
    eret_set_scalar("N_bse", (double)n_bse, -1);
    eret_set_scalar("df_bse", (double)df_bse, -1);
    return broke() ? 1 : 0;
}

}  // namespace

int anova_repeated(const anova_model *m, const anova_repeated_opts *o, syntax_ctx *ctx)
{
    return repeated<gen_cur>(m, o, ctx);
}

int anova10_repeated(const anova10_model *m, const anova_repeated_opts *o, syntax_ctx *ctx)
{
    return repeated<gen_v10>(m, o, ctx);
}
