// expand: replaces each observation by as many copies as an expression
// says; the copies are appended at the end, grouped by source observation
// in order, and a new byte variable can mark them.
#include "kernel/data/commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Works out all counts before it adds any observation. The first pass evaluates the expression
// over the in range, tallies unusual counts for the closing notes and stores the number of extra
// copies in a scratch double variable. The second pass appends the total at once and fills the new
// rows from those stored numbers, source by source. A break or a strL failure while filling
// truncates the dataset to its old length. The scratch variable lies after the committed variables
// and is dropped with them as the boundary.
constexpr int64_t EXPAND_MAX = 1099511627775LL;   // 2^40 - 1
constexpr int64_t TOTAL_CAP = 1LL << 40;
constexpr int NAME_OPTION_SIZE = 129;

std::string int_text(int64_t n)
{
    char buf[81];
    return int_text_signed_rjust(buf, 0, n);
}

// kind 1: a single count too large; kind 2: the sum of the counts.
int too_many(int kind)
{
    const std::string max = int_text(EXPAND_MAX);
    err_print(std::string(kind == 1 ? "one or more" : "sum of") + " expand values exceed " + max + "\n");
    err_print_kmcl("{p 4 4 2}\nThe dataset may not contain more than\n" + max + " observations.\n{p_end}\n");
    return 459;
}

// The plural s is part of rest_many: a count of 1 gives "(1 missing count ignored; observation not
// deleted)", a count of 3 gives "(3 missing counts ignored; observations not deleted)". A count of
// 0 prints nothing.
void note(int64_t n, const char *what, const char *rest_one, const char *rest_many)
{
    if (n <= 0) return;
    std::string t = "(" + int_text(n) + what + (n == 1 ? rest_one : rest_many);
    disp_text_at(1, t);
}

// Removes the observations added so far; the strL cells already shared are
// released with them.
void cut_back(dsa_store *s, uint64_t old_n)
{
    dsa_truncate_obs(s, old_n);
}

}  // namespace

int cmd_expand(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    tok_peek_continues();
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    char gen[NAME_OPTION_SIZE] = {};
    opt_string_arg(&tok, sc, "generate", 1, gen, sizeof gen, 1);
    opt_find(&tok, sc, "clear", 5, false);
    opt_find(&tok, sc, "replace", 7, false);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    dsa_store *s = dsa_sys.cur;
    int marker = 0;
    if (gen[0]) {
        if (int rc = varname_check_new(gen, ST_BYTE)) return rc;
        s = dsa_sys.cur;
        marker = (int)s->K;
    }
    // Taken after the marker is made and before the scratch variable is, so the drop near the end
    // keeps the marker and removes the scratch variable.
    interp.committed_vars = (int32_t)s->K;
    const int counts = varname_error_pending(ST_DOUBLE, true);
    if (counts < 0) return -counts;

    int64_t n_missing = 0, n_negative = 0, n_zero = 0, n_fraction = 0, total = 0;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        double copies = 0;
        if (!sc->has_if || expr_eval_obs(sc, sc->if_expr, i) != 0) {
            const double x = expr_eval_obs(sc, sc->exp_expr, i);
            if (double_is_missing(x)) {
                ++n_missing;
            } else {
                // Halves round upward: 2.5 becomes 3, and -0.5 becomes 0, which is tallied both as
                // a noninteger and as a zero count.
                const double r = std::floor(x + 0.5);
                // Compared as doubles before the cast below, so a huge value is refused and not
                // converted to an integer it does not fit.
                if (r > (double)EXPAND_MAX) return too_many(1);
                if (r != x) ++n_fraction;
                if (r == 0) {
                    ++n_zero;
                } else if (r < 0) {
                    ++n_negative;
                } else {
                    // The observation itself is one of the copies asked for: a count of 3 adds 2
                    // rows and a count of 1 adds none.
                    copies = r - 1;
                    total += (int64_t)copies;
                    // With total held at 2^40 and one addend below 2^40, the sum stays far from
                    // the int64_t limit.
                    if (total > TOTAL_CAP) total = TOTAL_CAP;
                    if ((uint64_t)total > s->_N_max - 1) return too_many(2);
                }
            }
        }
        // Written for every observation in the range, also when it is 0, because the second pass
        // reads each of these cells.
        dsa_put_double(s, counts, (uint64_t)i, copies);
    }

    const uint64_t old_n = dsa_nobs(s);
    if (total > 0) {
        if (int rc = dsa_add_obs(s, total, 0)) return rc;
        std::vector<int> strls;
        for (uint32_t v = 1; v <= s->K; ++v)
            if (s->typ[v - 1] == ST_STRL) strls.push_back((int)v);
        uint64_t next = old_n + 1;
        for (int64_t i = sc->first; i <= sc->last; ++i) {
            const int64_t k = (int64_t)dsa_get_double(s, counts, (uint64_t)i);
            for (int64_t c = 0; c < k; ++c, ++next) {
                if (interp_poll_break(winpoll.pollrate[0])) {
                    cut_back(s, old_n);
                    return interp.break_flag;
                }
                // Copies the whole row, including raw strL references, which the loop below
                // replaces with counted ones.
                data_copy_obs(next, (uint64_t)i);
                for (int v : strls) {
                    // The copied reference is not counted: the cell starts
                    // empty and then shares the source's value.
                    dsa_put_strl_ref(s, v, next, nullptr);
                    if (int st = strl_share(s, v, next, v, (uint64_t)i)) {
                        // The later strL cells of this row still hold uncounted references and
                        // must be emptied before the cut releases the row. With strL variables 3,
                        // 7 and 9 and a failure at 7, cell 9 is emptied here; cell 7 was emptied
                        // before the attempt.
                        for (int w : strls)
                            if (w > v) dsa_put_strl_ref(s, w, next, nullptr);
                        cut_back(s, old_n);
                        return strl_memory_error(st);
                    }
                }
            }
        }
        // If such a variable exists, the new rows get 0 in it and not the value copied from their
        // source row.
        if (int e = varname_find_last_e())
            for (uint64_t r = old_n + 1; r <= dsa_nobs(s); ++r) dsa_put_byte(s, e, r, 0);
    }
    if (marker) {
        const uint64_t n = dsa_nobs(s);
        // Runs over old rows too, so the marker is 0 everywhere when no copy was made.
        for (uint64_t r = 1; r <= n; ++r) dsa_put_byte(s, marker, r, r > old_n ? 1 : 0);
    }
    if (marker || total > 0) data_changed_advance();
    dsa_drop_vars_after(s, (uint32_t)interp.committed_vars, 0);

    note(n_missing, " missing count", " ignored; observation not deleted)\n",
         "s ignored; observations not deleted)\n");
    note(n_fraction, " noninteger count", " rounded to integer)\n", "s rounded to integer)\n");
    note(n_negative, " negative count", " ignored; observation not deleted)\n",
         "s ignored; observations not deleted)\n");
    note(n_zero, " zero count", " ignored; observation not deleted)\n", "s ignored; observations not deleted)\n");
    disp_text_at(1, "(" + int_text(total) + (total == 1 ? " observation created)\n" : " observations created)\n"));
    return 0;
}
