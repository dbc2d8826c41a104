// The repeated-measures tables after the ANOVA table of both anova
// generations; see anova_repeated.h and anova10_repeated.h.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/estimation/anova/anova10_repeated.h"
#include "kernel/estimation/anova/anova_repeated_gen.h"
#include "kernel/estimation/anova/anova_table.h"
#include "kernel/estimation/anova/anova_table_walk.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

using namespace anova_tab;
using namespace anova_rep;

// Prints the repeated-measures output from the stored estimation results. display checks the
// stored objects, resolves the between-subjects error term to a record of the model, prints its
// block, and then calls table for the subsets of the repeated variables. table walks the model
// terms in order, picks those that belong to its subset, and hands each line to row, which works
// out the p-values. Both are templates over a generation type G, which supplies the term walk,
// operator letter, stripe name and older-layout sizes. The model and the posted results must
// describe the same fit, because F and df are matched to terms by walk position.
std::string abbrev(const std::string &s) { return name_abbrev_display(s.c_str(), 11); }

// The term-set tests of each generation.
int contains(const anova_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb)
{
    return anova_term_contains(m, t, a, na, b, nb);
}
int contains(const anova10_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb)
{
    return anova10_term_contains(m, t, a, na, b, nb);
}
int within(const anova_model *m, int32_t t, const int32_t *a, int na) { return anova_term_within(m, t, a, na); }
int within(const anova10_model *m, int32_t t, const int32_t *a, int na) { return anova10_term_within(m, t, a, na); }

template <class G>
std::string op_text(uint8_t op)
{
    return op == 1 ? std::string(1, G::interaction) : op == 2 ? "|" : " ";
}

// Formats the position k into the result name, so "df_%d" with k 3 reads e(df_3).
// result_found_value belongs to the lookup just made, so no other lookup may come between the two
// calls.
double enumber(const char *fmt, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, fmt, k);
    if (eret_lookup(name) == RESULT_NUMERIC) return result_found_value();
    return MISSING;
}

// A missing value becomes 0, which row takes as "no test" when it is the df.
int64_t as_int(double x) { return present(x) ? (int64_t)x : 0; }

std::string eps_text(double x) { return present(x) ? num("%7.4f", x) : "   ."; }

// Each label line but the last is closed with a newline; the last stays open so that the numbers
// follow on it. The first empty entry of lines ends the label.
void row(const std::string lines[4], double F, int64_t df, int64_t dfdenom, double hf, double gg, double box)
{
    for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
        if (i) raw("\n");
        char b[512];
        std::snprintf(b, sizeof b, "%24s {c |} ", lines[i].c_str());
        text(b);
    }
    char b[64];
    std::snprintf(b, sizeof b, "%6lld", (long long)df);
    result(b);
    // Error and residual rows pass a missing F and so show their df alone; a zero df or an F of
    // 99999999 or more does the same.
    if (df != 0 && present(F) && F < 99999999) {
        result(" " + num("%8.2f", F));
        const double e[4] = {1.0, hf, gg, box};
        for (int c = 0; c < 4; ++c) {
            double p = MISSING;
            // An epsilon scales both degrees of freedom while F stays as it is. With df 3,
            // denominator df 27 and gg 0.6, the G-G column uses 1.8 and 16.2; the first factor,
            // 1.0, gives the regular p-value.
            if (present(e[c])) p = bif_Ftail(F, (double)df * e[c], (double)dfdenom * e[c]);
            if (present(p))
                result("  " + num("%7.4f", p));
            else
                result(c == 3 ? "     ." : "     .   ");
        }
    }
    raw("\n");
}

// Prints one subset's table. in holds the subset's variables and out the other repeated variables,
// so a term mixing in a variable of out is left to another subset's table. Returns 0, an error
// code, or 1 on Break or a failed rule.
template <class G>
int table(const typename G::model *m, int w, double hf, double gg, double box, const std::vector<int32_t> &in,
          const std::vector<int32_t> &out, bool computed, const std::vector<anova_term_row> &rows)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    int32_t head = -1;
    // The heading term has every variable of in and nothing else. The walk runs to its end, so the
    // last match wins; head stays -1 when there is none and the heading line is left blank.
    for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t))
        if (contains(m, t, in.data(), (int)in.size(), out.data(), (int)out.size()) &&
            within(m, t, in.data(), (int)in.size()))
            head = t;
    // Header.
    raw("\n");
    if (head >= 0) {
        const int nv = G::nv(m, head);
        text(nv == 1 ? "Repeated variable: " : "Repeated variables: ");
        std::string s;
        for (int j = 0; j < nv; ++j) {
            s += abbrev(anova_var_name(vns, G::pos(m, head, j)));
            if (j + 1 < nv) s += op_text<G>(G::op(m, head, j));
        }
        result(s);
    }
    raw("\n");
    text(blanks(42) + "Huynh-Feldt epsilon        = ");
    result(eps_text(hf));
    raw("\n");
    // The upper bound keeps a missing epsilon from being reported as reset.
    if (hf > 1 && hf < MISSING) {
        text(blanks(42) + "*Huynh-Feldt epsilon reset to ");
        result("1.0000");
        raw("\n");
    }
    text(blanks(42) + "Greenhouse-Geisser epsilon = ");
    result(eps_text(gg));
    raw("\n");
    text(blanks(42) + "Box's conservative epsilon = ");
    result(eps_text(box));
    raw("\n\n");
    text(blanks(44) + "{hline 12} Prob > F {hline 12}\n");
    text(blanks(18) + "Source {c |}     df      F    Regular    H-F      G-G      Box\n");
    if (anova_table_rule(w)) return 1;
    // Clamped only after the stored value has been shown: an hf of 1.2 prints as 1.2000 with the
    // reset note, while the p-values use 1. Moving this up would hide the note.
    if (hf > 1 && hf < MISSING) hf = 1;
    // pending: a tested row is out and its error row is still to come. after_error: the last row
    // printed was an error row, so a rule must precede the next one. next_is_error: the preceding
    // term named the current one as its error term.
    bool pending = false, after_error = false, next_is_error = false;
    std::string lines[4];
    int32_t last_link = -1;
    size_t ti = 0;
    int k = 0;
    for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t), ++ti) {
        ++k;
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const bool involves = contains(m, t, in.data(), (int)in.size(), out.data(), (int)out.size());
        const int32_t link = G::errterm(m, t);
        last_link = link;
        double F;
        int64_t df, dfdenom;
        if (computed) {
            // ti advances with the walk, so rows must be in term order; a position beyond its end
            // yields a default row.
            const anova_term_row &v = ti < rows.size() ? rows[ti] : anova_term_row{};
            F = v.F;
            df = v.df;
            dfdenom = link == -1 ? r.df_r : v.edf;
        } else {
            df = as_int(enumber("df_%d", k));
            F = enumber("F_%d", k);
            dfdenom = link == -1 ? r.df_r : as_int(enumber("dfdenom_%d", k));
        }
        G::name_lines(m, t, vns, lines);
        // A link of -1 means a test against the residual, and a nonnegative link is the walk index
        // of the error term. Any lower value takes the other branch, where the term gets no test
        // of its own.
        if (link == -1 || link >= 0) {
            // A term can appear twice: first without F, as the error row of the tests above it,
            // then below a rule with its own test. The error row must come first because the
            // second block sets pending again.
            if (next_is_error && pending) {
                if (after_error) anova_table_rule(w);
                row(lines, MISSING, df, 0, hf, gg, box);
                after_error = true;
                pending = false;
            }
            if (involves) {
                if (after_error) anova_table_rule(w);
                row(lines, F, df, dfdenom, hf, gg, box);
                after_error = false;
                pending = true;
            }
            // k counts from 1, so it equals the 0-based index of the following term: at the first
            // term k is 1, and a link of 1 points to the second.
            next_is_error = link >= 0 && link == k;   // k: this term's position + 1
        } else {
            if (pending) {
                if (after_error) anova_table_rule(w);
                row(lines, MISSING, df, 0, hf, gg, box);
                after_error = true;
                pending = false;
            }
            next_is_error = false;
        }
    }
    // The residual row closes the table only when the last term of the walk is tested against it
    // and a tested row still waits for its error row.
    if (pending && last_link == -1) {
        std::string res[4] = {"Residual", "", "", ""};
        row(res, MISSING, r.df_r, 0, hf, gg, box);
        anova_table_rule_bottom(w);
    } else if (after_error) {
        anova_table_rule_bottom(w);
    }
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

}  // namespace

namespace {

// Turns a stored offset into one the walk reaches. A nonnegative offset is accepted only if a
// record starts exactly there, so a stale value gives -1 instead of a read from the middle of a
// record.
template <class G>
int32_t stored_term(const typename G::model *m, int32_t off)
{
    if (off >= 0) {
        for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t))
            if (t == off) return t;
        return -1;
    }
    // Widened before negation, so the lowest 32-bit value does not overflow. The magnitude is
    // compared with record sizes in the older layout: 2 variables and ncells 13 give 12 * 14 + 10
    // * 2 + 16 = 204 in the current generation.
    const int64_t want = -(int64_t)off;
    int32_t n = 0;
    for (int32_t t = G::next(m, -1); t >= 0 && n < m->nterms; t = G::next(m, t), ++n) {
        const int64_t nv = G::nv(m, t), nc = G::ncells(m, t);
        if ((nc - 1) * (6 * nv + 2) + G::old_bytes_per_var * nv + 16 == want) return stored_term<G>(m, G::len(m, t));
    }
    return -1;
}

// All stored objects are checked before anything is printed, and each failed check has its own
// code, so a bad set of results leaves no half-printed output.
template <class G>
int display(const typename G::model *m, int w, int computed)
{
    int32_t attr = 0;
    const auto *repv = static_cast<const int32_t *>(nobj_find("repeated", 5, &attr));
    if (!repv) return 9120;
    // The attribute is a length in bytes, four per variable number. At most 4 variables are
    // allowed, which gives the 15 nonempty subsets that ep has room for.
    const int n = attr / 4;
    if (n < 1) return 9120;
    if (n > 4) return 9121;
    int32_t rep[4];
    std::memcpy(rep, repv, (size_t)n * 4);
    double ep[3][15];
    int32_t counts[3] = {0, 0, 0};
    const char *names[3] = {"gg", "hf", "box"};
    for (int i = 0; i < 3; ++i) {
        const void *o = nobj_find(names[i], 5, &counts[i]);
        for (int j = 0; j < 15; ++j) ep[i][j] = MISSING;
        // Copies all 15 slots whatever the count says, so a stored epsilon object must be that
        // long; the counts are compared only afterwards.
        if (o) std::memcpy(ep[i], o, sizeof ep[i]);
    }
    if (counts[1] != counts[0]) return 9122;
    if (counts[2] != counts[0]) return 9123;
    const int p = counts[0];
    if (p > 15) return 9124;
    if (p < 1) return 9125;
    int32_t sattr = 0;
    const char *sv = static_cast<const char *>(nobj_find("subv", 5, &sattr));
    if (!sv) return 9127;
    // The name's length comes from the attribute, not from a terminating zero.
    const std::string subject(sv, (size_t)std::max(sattr, 0));
    const auto *beto = static_cast<const int32_t *>(nobj_find("beto", 5, nullptr));
    if (!beto) return 9132;
    const int32_t et = stored_term<G>(m, *beto);
    if (et < 0) return G::bad_offset;
    double N_bse = MISSING, df_bse = MISSING;
    if (eret_lookup("N_bse") == RESULT_NUMERIC) N_bse = result_found_value();
    if (eret_lookup("df_bse") == RESULT_NUMERIC) df_bse = result_found_value();
    // Between-subjects block.
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    raw("\n\n");
    text("Between-subjects error term:  ");
    std::string line, pooled;
    const int nv = G::nv(m, et);
    for (int j = 0; j < nv; ++j) {
        const std::string full = anova_var_name(vns, G::pos(m, et, j));
        line += abbrev(full);
        if (j + 1 < nv) line += op_text<G>(G::op(m, et, j));
        // Full names are compared, since two names may share an abbreviation. For person|group
        // with subject person, line is "person|group" and pooled is "group": the subject drops out
        // together with the operator after it.
        if (full != subject) {
            pooled += abbrev(full);
            if (j + 1 < nv) pooled += op_text<G>(G::op(m, et, j));
        }
    }
    result(line);
    raw("\n");
    text(blanks(21) + "Levels:  ");
    const std::string nbt = present(N_bse) ? std::to_string((long long)(int)N_bse) : ".";
    result(nbt);
    text(blanks(10 - (int)nbt.size()) + "(");
    result(present(df_bse) ? std::to_string((long long)(int)df_bse) : ".");
    text(" df)\n");
    text(blanks(5) + "Lowest b.s.e. variable:  ");
    text(abbrev(subject));
    raw("\n");
    int32_t gattr = 0;
    // A stored grouping name replaces the list derived from the error term.
    if (const char *gp = static_cast<const char *>(nobj_find("gpvnm", 5, &gattr)))
        pooled = abbrev(std::string(gp, (size_t)std::max(gattr, 0)));
    if (!pooled.empty()) {
        text(blanks(5) + "Covariance pooled over:  ");
        result(pooled);
        // Pads to ten columns but keeps at least two blanks: "group" is followed by five.
        text(pooled.size() > 8 ? blanks(2) : blanks(10 - (int)pooled.size()));
        text(std::string("(for repeated variable") + (n > 1 ? "s" : "") + ")\n");
    }
    // Computed once here and shared by the tables of all subsets.
    std::vector<anova_term_row> rows;
    if (computed)
        if (int rc = G::term_rows(m, &rows)) return rc;
    // M is a bit mask over rep: bit j set puts rep[j] into the subset. With three variables, M = 5
    // tests the first and third together and leaves the second in out.
    for (int M = 1; M <= p; ++M) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const double gg = ep[0][M - 1], hf = ep[1][M - 1], box = ep[2][M - 1];
        if (!(gg > 0 && hf > 0 && box > 0)) continue;
        std::vector<int32_t> in, out;
        for (int j = 0; j < n; ++j) (M >> j & 1 ? in : out).push_back(rep[j]);
        if (int rc = table<G>(m, w, hf, gg, box, in, out, computed != 0, rows)) return rc;
    }
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

}  // namespace

int32_t anova_rep_stored_term(const anova_model *m, int32_t off) { return stored_term<gen_cur>(m, off); }
// Here a variable takes 9 bytes of the older layout instead of 10, so a record with 2 variables
// and ncells 13 counts 202.
int32_t anova10_rep_stored_term(const anova10_model *m, int32_t off) { return stored_term<gen_v10>(m, off); }

int anova_repeated_display(const anova_model *m, int w, int computed) { return display<gen_cur>(m, w, computed); }
int anova10_repeated_display(const anova10_model *m, int w, int computed)
{
    return display<gen_v10>(m, w, computed);
}
