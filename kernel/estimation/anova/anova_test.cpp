// Term tests and the symbolic display after anova results; see
// anova_test.h.
#include "kernel/estimation/anova/anova_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_test.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_table.h"
#include "kernel/estimation/anova/anova_test_core.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/wald/test_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The operators #, *, | and / are listed so that they split names and arrive as tokens of their
// own. The period is not listed, so i.x stays one token and parse_one_term can strip the prefix.
constexpr char SEPS[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

parse_ctx *tok() { return &interp.parse; }

int text(const std::string &s) { return disp_kmcl_at(1, s); }
int result(const std::string &s) { return disp_kmcl_at(0, s); }

// Words that end the whole term part of the command. The empty string stands for the end of the
// text. "/" is not among them, so a loop on this test runs past an error term.
bool is_end_word(const std::string &t)
{
    return t.empty() || t == "with" || t == "using" || t == "if" || t == "in" || t == "%" || t == "=" || t == ",";
}

// The empty string is caught by the first test, so t[0] is read only from a token that has a
// character.
bool is_list_end(const std::string &t) { return is_end_word(t) || t[0] == '/'; }

// The next token and the position before it (to push it back).
std::string next(char **before)
{
    *before = tok()->position;
    const char *t = tok_next(tok(), SEPS);
    return t ? t : "";
}

// What the term-list parser needs of a generation: the model, whether
// terms may carry i. and c., the interaction token, and the replacement of
// each parsed term by the model's own term (147 when there is none).
struct parse_cur {
    using model = anova_model;
    static constexpr const char *stripe = "vns";
    static constexpr bool prefixes = true;
    static constexpr const char *interaction = "#";
    // Group g occupies the slots from the previous end up to ends[g], which is exclusive: "a#b c"
    // gives ends 2 and 3. Each group is looked up through its sorted copy and then overwritten
    // with the model's own positions, operators and kinds, so later steps see the term as the
    // model has it. One unknown term fails the whole list with 147.
    static int resolve(const model *m, anova_terms *s)
    {
        anova_term_spec_prepare(s);
        int32_t from = 0;
        for (int32_t g = 0; g < s->ngroups; ++g) {
            const int32_t to = s->ends[(size_t)g];
            const int32_t t2 = anova_find_term(m, to - from, &s->sorted[(size_t)from], &s->sorted_kinds[(size_t)from]);
            if (t2 < 0) return err_report(147);
            for (int j = 0; j < to - from; ++j) {
                s->vars[(size_t)(from + j)] = anova_term_pos(m, t2, j);
                s->ops[(size_t)(from + j)] = anova_term_op(m, t2, j);
                s->kinds[(size_t)(from + j)] = anova_term_kind(m, t2, j);
            }
            from = to;
        }
        // The loop has replaced vars, ops and kinds, so what was prepared from the typed terms no
        // longer belongs to them and is prepared again.
        anova_term_spec_prepare(s);
        return 0;
    }
};

struct parse_v10 {
    using model = anova10_model;
    static constexpr const char *stripe = "vn";
    static constexpr bool prefixes = false;
    static constexpr const char *interaction = "*";
    // Same scheme as parse_cur::resolve, but the lookup goes by variables alone, since this
    // generation has no kinds to compare or copy.
    static int resolve(const model *m, anova_terms *s)
    {
        anova_term_expand(s);
        int32_t from = 0;
        for (int32_t g = 0; g < s->ngroups; ++g) {
            const int32_t to = s->ends[(size_t)g];
            const int32_t t2 = anova10_find_term(m, &s->sorted[(size_t)from], to - from);
            if (t2 < 0) return err_report(147);
            for (int j = 0; j < to - from; ++j) {
                s->vars[(size_t)(from + j)] = anova10_term_pos(m, t2, j);
                s->ops[(size_t)(from + j)] = anova10_term_op(m, t2, j);
            }
            from = to;
            win_poll(winpoll.pollrate[1]);
        }
        anova_term_expand(s);
        return 0;
    }
};

template <class G>
int parse_one_term(const typename G::model *m, anova_terms *s, const ms_stripe *vns, std::string token)
{
    // A new term starts where the last one ended, or at slot 0 for the first, so the terms lie
    // back to back in vars and ops.
    int32_t at = s->ngroups > 0 ? s->ends[(size_t)s->ngroups - 1] : 0;
    for (;;) {
        uint8_t kind = 0;
        // A name without a prefix keeps kind 0, the same as with i., so a continuous variable has
        // to be written with c. to match a term that holds it as kind 1.
        if (G::prefixes) {
            if (token.rfind("i.", 0) == 0) token = token.substr(2);
            else if (token.rfind("c.", 0) == 0) {
                token = token.substr(2);
                kind = 1;
            }
        }
        const int v = anova_lookup_var(m->nvars, vns, token.c_str());
        // The lookup returns an index from 0 or a negated error code, so a negative value is
        // turned back into the code.
        if (v < 0) return -v;
        // Checked before the three writes below, because the slots of all terms in the list
        // together may not exceed matsize.
        if (at >= m->matsize) return err_report(146);
        s->vars[(size_t)at] = v;
        if constexpr (G::prefixes) s->kinds[(size_t)at] = kind;   // a version-10 record keeps no kinds
        s->ops[(size_t)at] = 0;
        char *before;
        const std::string t = next(&before);
        if (t == G::interaction || t == "|") {
            // Each slot stores the operator that follows it: 1 for an interaction, 2 for nesting,
            // 0 for the last variable. "a#b|c" becomes variables a, b, c with operators 1, 2, 0.
            s->ops[(size_t)at] = t == "|" ? 2 : 1;
            ++at;
            char *b2;
            token = next(&b2);
            // An operator needs a variable after it, so "a#", "a##b" and "a#/" all end in 198 here
            // and are not looked up as names.
            if (is_end_word(token) || token == "/" || token == G::interaction || token == "|") return err_report(198);
            continue;
        }
        // The token read to look for an operator belongs to the next term or ends the list, so it
        // is put back for parse_term_list.
        parse_ctx_point(tok(), before);
        ++at;
        s->ends[(size_t)s->ngroups++] = at;
        return 0;
    }
}

template <class G>
int parse_term_list(const typename G::model *m, anova_terms *s, const ms_stripe *vns)
{
    for (;;) {
        char *before;
        const std::string t = next(&before);
        // The ending token is put back so the caller can tell what stopped the list. An empty list
        // is 198, and terms are matched to the model only after the whole list has been read.
        if (is_list_end(t)) {
            parse_ctx_point(tok(), before);
            if (s->ngroups == 0) return err_report(198);
            if (int rc = G::resolve(m, s)) return rc;
            return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
        }
        if (int rc = parse_one_term<G>(m, s, vns, t)) return rc;
    }
}

template <class G>
int parse_test_term(const typename G::model *m, uint8_t flags[2], anova_terms *term_req, anova_terms *err)
{
    // flags[0] reports the symbolic option and flags[1] that no terms were named. Both can be set
    // at once, and the caller decides which one counts first.
    flags[0] = flags[1] = 0;
    char *start = tok()->position;
    char *before;
    std::string t = next(&before);
    if (t == "/") return err_report(198);
    // 2, 3. The options after the list.
    parse_ctx_point(tok(), start);
    // The text is read in several passes from start. This one skips the terms, and any "/" part,
    // to find where the options begin, because symbolic and error() decide how the list itself is
    // read.
    while (!is_end_word(t = next(&before))) {
    }
    parse_ctx_point(tok(), before);
    syntax_ctx *sc = &syntax_global;
    // Only options may follow the terms. The skip above also stops at words such as if, in and
    // using, so those reach syntax_parse and meet these settings.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    parse_ctx o{};
    flags[0] = opt_find(&o, sc, "symbolic", 1, false) != 0 ? 1 : 0;
    // Before version 6 the error term is named by error(), in either
    // generation, and a "/" only ends the term list.
    std::string old_error;
    const bool old = interp.version < 600;
    if (old) {
        char buf[100] = "";
        if (!opt_string_arg_raw(&o, sc, "error", 1, buf, sizeof buf)) return 9710;
        old_error = buf;
    }
    // Must follow the lookups above, as an option not yet asked for would count as left over.
    if (int rc = opt_report_leftover(&o, sc)) return rc;
    // The symbolic display has no use for an error term, so the two together are 198. The "/" form
    // gets the same check below.
    if (old && !old_error.empty() && flags[0]) return err_report(198);
    // 6. A "/" in the list starts the error term.
    parse_ctx_point(tok(), start);
    char *error_at = nullptr;
    if (!old) {
        while (!is_list_end(t = next(&before))) {
        }
        if (t == "/") {
            // Remembers the place just after the "/", where the second list starts. The first list
            // stops at the "/" by itself, because is_list_end accepts it.
            error_at = tok()->position;
            if (flags[0]) return err_report(198);
        }
    }
    // 7.
    term_req->ngroups = err->ngroups = 0;
    // parse_one_term takes its first slot from ngroups and ends, so both records must start out
    // empty.
    term_req->ends[0] = err->ends[0] = 0;
    parse_ctx_point(tok(), start);
    t = next(&before);
    // No term was named, so the request is for the whole model. An error term makes no sense
    // without a term to test and gives 198.
    if (is_end_word(t) || name_is_syntax_word(t.c_str())) {
        flags[1] = 1;
        return error_at || !old_error.empty() ? err_report(198) : 0;
    }
    parse_ctx_point(tok(), before);
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    if (int rc = parse_term_list<G>(m, term_req, vns)) return rc;
    if (!old_error.empty()) {
        std::vector<char> text(old_error.begin(), old_error.end());
        text.push_back('\0');
        parse_ctx_point(tok(), text.data());
        if (int rc = parse_term_list<G>(m, err, vns)) return rc;
        // The list inside error() has to use up its whole text: a second "/" or any other word
        // that stops it early is 198.
        return next(&before).empty() ? 0 : err_report(198);
    }
    if (error_at) {
        parse_ctx_point(tok(), error_at);
        if (int rc = parse_term_list<G>(m, err, vns)) return rc;
        // Text after the error list is refused, so "a / b / c" stops at the second "/" and gives
        // 198.
        if (!next(&before).empty()) return err_report(198);
    }
    return 0;
}

// The name of the row of the shown matrix that belongs to design column j.
int32_t row_name(const anova_model *m, int32_t j) { return m->constant && j == m->ncols ? 0 : j + 1; }

}  // namespace

// Finds a variable by full name or unique prefix and returns its index from 0, or a negated error
// code. With the names age and agegrp, "age" gives 0 as an exact match, "ageg" gives 1, and "ag"
// is ambiguous.
int anova_lookup_var(int32_t nvars, const ms_stripe *vns, const char *token)
{
    // The loop reads one name per variable, so a stripe with fewer elements than nvars is refused
    // before any name is read.
    if (vns && vns->nel < nvars) return -1000;
    int32_t found = -1;
    bool ambiguous = false;
    const size_t n = std::strlen(token);
    for (int32_t i = 0; i < nvars; ++i) {
        const std::string name = anova_var_name(vns, i);
        if (vns && name.empty()) return -198;
        // An exact name wins at once, even if earlier names already matched as prefixes. For this
        // reason ambiguity is only reported after the loop.
        if (name == token) return i;
        if (n > 0 && name.compare(0, n, token) == 0) {
            if (found >= 0) ambiguous = true;
            else found = i;
        }
    }
    if (ambiguous) return -err_name_msg(4, token);
    if (found >= 0) return found;
    err_print("anova variable ");
    return -err_not_found(token);
}

int anova_parse_test_term(const anova_model *m, uint8_t flags[2], anova_terms *term_req, anova_terms *err)
{
    return parse_test_term<parse_cur>(m, flags, term_req, err);
}

int anova10_parse_test_term(const anova10_model *m, uint8_t flags[2], anova_terms *term_req, anova_terms *err)
{
    return parse_test_term<parse_v10>(m, flags, term_req, err);
}

namespace {

// What the shared term test needs of the current model.
struct test_gen_cur {
    using model = anova_model;
    static constexpr const char *stripe = "vns";
    static int test_matrices(const model *m, const anova_terms *s, int32_t *q, int32_t *cols, double *work)
    {
        return anova_term_test_matrices(m, s, q, cols, work);
    }
    static int ss_table(double mse, double *ss, double *F, int32_t *df) { return anova_ss_table(mse, ss, F, df); }
    static int spec_label_lines(const anova_terms *s, const ms_stripe *v, std::string l[4])
    {
        return anova_spec_label_lines(s, v, l);
    }
    static int table_header(int sstype, int w) { return anova_table_header(sstype, w); }
    static int table_row(const std::string l[4], double ss, double F, int64_t df, int64_t dd)
    {
        return anova_table_row(l, ss, F, df, dd);
    }
    static int table_row1(const char *l, double ss, double F, int64_t df, int64_t dd)
    {
        return anova_table_row1(l, ss, F, df, dd);
    }
};

}  // namespace

// cols is working space supplied by the caller; test_terms gives it matsize entries.
int anova_term_test(const anova_model *m, const anova_terms *term_req, const anova_terms *err, int32_t *cols)
{
    return anova_term_test_with<test_gen_cur>(m, term_req, err, cols);
}

// Writes column c of W, stored by rows with stride entries each, as a combination of q named rows.
// A first pass classifies the coefficients and a second joins neighbours of equal size.
// Coefficients 1, 0, -0.5, 0.5 on rows 1 to 4 give " r1 - 1/2 (r3-r4)".
std::string anova_symbolic_expr(const double *W, int64_t stride, int32_t c, int32_t q, const int32_t *names)
{
    std::vector<double> mag((size_t)q);
    // Codes the coefficient's size: 0 for zero or already printed, n above 0 for the integer n or,
    // with frac set, for 1/n, and -1 for any other value, which is printed from mag.
    std::vector<int> kind((size_t)q);
    std::vector<uint8_t> frac((size_t)q);
    std::vector<char> sign((size_t)q);
    for (int32_t i = 0; i < q; ++i) {
        const double v = W[(int64_t)i * stride + c];
        sign[(size_t)i] = v < 0 ? '-' : '+';
        const double a = std::fabs(v);
        frac[(size_t)i] = 0;
        // Written as a negated comparison so that a NaN, which fails every ordering test, also
        // counts as zero.
        if (!(a >= 1e-5)) {
            kind[(size_t)i] = 0;
            mag[(size_t)i] = 0;
            continue;
        }
        // The bound keeps the conversion to int in range; adding 0.5 rounds to the nearest
        // integer.
        const int mi = a < 32000 ? (int)(a + 0.5) : 0;
        if (a < 32000 && std::fabs(a - mi) < 1e-5 && mi > 0) {
            kind[(size_t)i] = mi;
            // Stores the rounded value, not a, so that 2 and 2.000004 compare equal when the
            // second pass forms groups.
            mag[(size_t)i] = mi;
            continue;
        }
        if (a < 1) {
            // Recognises reciprocals: 0.333333 gives 3.000003, which lies within 1e-5 of 3, so it
            // is kept as exactly 1/3 and shown as a fraction.
            const double rr = 1 / a;
            const int mr = rr < 32000 ? (int)(rr + 0.5) : 0;
            if (rr < 32000 && std::fabs(rr - mr) < 1e-5 && mr > 0) {
                kind[(size_t)i] = mr;
                frac[(size_t)i] = 1;
                mag[(size_t)i] = 1.0 / mr;
                continue;
            }
        }
        kind[(size_t)i] = -1;
        // Kept unrounded, so such coefficients share a group only when their doubles are
        // identical.
        mag[(size_t)i] = a;
    }
    std::string out;
    bool printed = false;
    for (int32_t i = 0; i < q; ++i) {
        if (kind[(size_t)i] == 0) continue;
        int32_t e = i;
        // A coefficient of +1 stands alone, as a bracket would save nothing. Any other one reaches
        // over the following entries of the same size, whatever their sign; zeros in between do
        // not stop it, and zeros at the end are trimmed off.
        if (!(kind[(size_t)i] == 1 && !frac[(size_t)i] && sign[(size_t)i] == '+')) {
            e = q - 1;
            for (int32_t j = i + 1; j < q; ++j)
                if (kind[(size_t)j] != 0 && mag[(size_t)j] != mag[(size_t)i]) {
                    e = j - 1;
                    break;
                }
            while (e > i && kind[(size_t)e] == 0) --e;
        }
        // The group i..e.
        const char s = sign[(size_t)i];
        if (printed) out += " ";
        // The first group starts with "-" or a blank, so that positive and negative expressions
        // line up; later groups get their sign set between blanks.
        if (s == '-' || printed) {
            out += s;
            if (printed) out += " ";
        } else {
            out += " ";
        }
        if (!(kind[(size_t)i] == 1 && !frac[(size_t)i])) {
            if (frac[(size_t)i]) out += "1/";
            if (kind[(size_t)i] > 0) out += std::to_string(kind[(size_t)i]);
            else out += dfmt_number("%8.0g", mag[(size_t)i], 0);
            out += " ";
        }
        int members = 0;
        // Zeros inside the range are not counted, so a group left with one real member gets no
        // brackets.
        for (int32_t j = i; j <= e; ++j)
            if (kind[(size_t)j] != 0) ++members;
        if (members > 1) out += "(";
        out += "r" + std::to_string(names[i]);
        for (int32_t j = i + 1; j <= e; ++j) {
            if (kind[(size_t)j] == 0) continue;
            char sj = sign[(size_t)j];
            // The minus sign stands before the bracket, so the signs inside are turned round: -1,
            // -1, 1 on rows 1 to 3 becomes "-(r1+r2-r3)".
            if (s == '-') sj = sj == '-' ? '+' : '-';
            out += sj;
            out += "r" + std::to_string(names[j]);
            // Marks the member as printed so that the outer loop passes over it.
            kind[(size_t)j] = 0;
        }
        if (members > 1) out += ")";
        kind[(size_t)i] = 0;
        printed = true;
    }
    // Reached with no output when every coefficient counted as zero or q is 0.
    if (!printed) out = "0";
    return out;
}

// Prints one labelled expression for each column of basis, taking the coefficients from the matrix
// named shown. work must hold ms * ms doubles and is overwritten. A negative q asks for the
// leading rows, and cols is then filled here; otherwise cols holds q design columns on entry.
int anova_hyp_matrix_display(const char *shown, const char *basis, double *work, int64_t ms, int32_t q, int32_t *cols,
                             const std::function<int32_t(int32_t)> &row_name,
                             const std::function<void(int32_t, std::string *)> &label)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    // Clears what earlier steps left in work, so that old numbers cannot appear as coefficients.
    std::fill(work, work + ms * ms, 0.0);
    const bool bad = mat_copy_out(shown, work, ms);
    matrix_handle hB;
    mat_lookup(basis, &hB);
    // The class is restored before the copy's result is tested, so the error return does not leave
    // the matrix store switched to the estimation class.
    matst.matrix_class = saved;
    if (bad) return err_report(908);
    const int32_t k = hB.cols;
    if (q < 0) {
        // The row count is taken from the column count of basis and capped at ms, the number of
        // rows work can hold.
        q = std::min<int32_t>(k, (int32_t)ms);
        for (int32_t j = 0; j < q; ++j) cols[(size_t)j] = j;
    }
    std::vector<int32_t> names((size_t)std::max(q, 1));
    for (int32_t i = 0; i < q; ++i) names[(size_t)i] = row_name(cols[(size_t)i]);
    std::string lab[3];
    for (int32_t c = 0; c < k; ++c) {
        label(c, lab);
        // The expression follows the last label line printed, so the text of that line is kept to
        // measure its width.
        std::string last = lab[0];
        text(kmcl_escape(lab[0]));
        if (!lab[1].empty()) {
            text("\n" + kmcl_escape(lab[1]));
            last = lab[1];
            if (!lab[2].empty()) {
                text("\n" + kmcl_escape(lab[2]));
                last = lab[2];
            }
        }
        const int width = anova_text_width(last);
        // Expressions start after 14 columns: a label of width 5 gets 9 blanks and one of 13 gets
        // 1. A wider label leaves no gap, so the expression moves to a new line with 14 blanks.
        if (width <= 13) text(std::string((size_t)(14 - width), ' '));
        else text("\n" + std::string(14, ' '));
        result(anova_symbolic_expr(work, ms, c, q, names.data()));
        if (text("\n")) return 1;
    }
    return interp.break_flag ? 1 : 0;
}

int anova_term_hyp_matrix(const anova_model *m, const anova_terms *term_req)
{
    const int64_t ms = m->matsize;
    std::vector<int32_t> cols;
    std::vector<double> work;
    try {
        cols.assign((size_t)ms, 0);
        work.assign((size_t)ms * (size_t)ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    int32_t q = 0;
    if (term_req->ngroups > 0)
        if (int rc = anova_term_test_matrices(m, term_req, &q, cols.data(), work.data())) return rc;
    const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
    // With terms given, L is shown for the q columns the matrix step selected; without terms, H is
    // shown and q -1 lets the display choose the rows. Labels follow the columns of H both times.
    // Design column 2 is named r3, while the constant, at column ncols when the model has one, is
    // r0.
    return anova_hyp_matrix_display(
        term_req->ngroups > 0 ? "L" : "H", "H", work.data(), ms, term_req->ngroups > 0 ? q : -1, cols.data(),
        [m](int32_t j) { return row_name(m, j); },
        [m, vns](int32_t c, std::string *lab) { anova_column_label(m, c, vns, lab); });
}

namespace {

// The term route of one generation: parse the term list, then the
// symbolic display, the whole model's test, or the terms' test.
template <class M, class Load, class Free, class NewTerms, class Parse, class Symbolic, class Test>
int test_terms(int eclass, Load load, Free free_model, NewTerms new_terms, Parse parse, Symbolic symbolic, Test test)
{
    // The smart pointers free the model and both term records on every return below. They are
    // released in reverse order, so the records go before the model they were made from.
    std::unique_ptr<M, Free> m(load(nullptr), free_model);
    if (!m) return err_report(909);
    std::unique_ptr<anova_terms, void (*)(anova_terms *)> term_req(new_terms(m.get()), anova_terms_free);
    std::unique_ptr<anova_terms, void (*)(anova_terms *)> err(new_terms(m.get()), anova_terms_free);
    if (!term_req || !err) return err_report(909);
    result_clear_all();
    uint8_t flags[2];
    if (int rc = parse(m.get(), flags, term_req.get(), err.get())) return rc;
    // Symbolic is tested first because both flags can be set: the option without terms shows the
    // whole matrix and does not run the overall test.
    if (flags[0]) return symbolic(m.get(), term_req.get());
    if (flags[1]) return test_with_names(7, eclass, 1);
    std::vector<int32_t> cols;
    try {
        // One entry for each possible design column, allocated only on the route that runs a test
        // on named terms.
        cols.assign((size_t)m->matsize, 0);
    } catch (...) {
        return err_report(909);
    }
    return test(m.get(), term_req.get(), err.get(), cols.data());
}

}  // namespace

int anova_test_terms(int eclass)
{
    // Class 2 takes the version-10 model with its own loader, parser and tests; any other class is
    // handled as the current model.
    if (eclass == 2)
        return test_terms<anova10_model>(eclass, anova10_model_load, anova10_model_free, anova_terms_new,
                                         anova10_parse_test_term, anova10_term_hyp_matrix, anova10_term_test);
    return test_terms<anova_model>(eclass, anova_model_load, anova_model_free, anova_terms_new2, anova_parse_test_term,
                                   anova_term_hyp_matrix, anova_term_test);
}
