// _spctest: an internal command for timing, with the timers around it, the
// expression compiler, the evaluator and the dataset's cell access. It
// repeats one elementary operation a given number of times and prints
// nothing.
#include "kernel/data/commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Reads an operation word, sets the syntax rules that suit it and has the rest of the command
// checked before any timing loop starts. The expression kinds work on sc->exp_expr, while the
// store kinds write missing values over the listed variables in every observation, and nothing
// here puts the old values back. For inlinestore, missing_images encodes the cells once so that
// the loop only copies bytes. The loops poll for a Break once per repetition, so a pass over the
// data runs to its end first.
enum spc_kind { SPC_COMPEXP, SPC_XEQ, SPC_DATA, SPC_STORE, SPC_INLINEDATA, SPC_INLINESTORE };

// The "." of each listed variable's own storage type, as the bytes of its
// cell.
struct missing_image {
    uint32_t offset;
    uint32_t width;
    // Eight bytes hold the widest numeric cell, a double; cmd_spctest must therefore refuse string
    // variables before the images are built.
    uint8_t bytes[8];
};

std::vector<missing_image> missing_images(dsa_store *s, const syntax_ctx *sc)
{
    std::vector<missing_image> out;
    for (int k = 0; k < sc->var_count; ++k) {
        const int v = sc->varlist[k];
        const storage_type t = s->typ[v - 1];
        missing_image m{};
        m.offset = s->off[v - 1];
        m.width = (uint32_t)storage_type_width(t);
        // Record 0 is the store's scratch record.
        dsa_put_number(s, v, 0, t, missing_double(0));
        // Reading the cell back after a typed write leaves the encoding of each storage type to
        // dsa_put_number.
        std::memcpy(m.bytes, dsa_cell_at(s, v, 0), m.width);
        out.push_back(m);
    }
    return out;
}

}  // namespace

int cmd_spctest(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    const std::string word = tok_next(pc, TOK_SEP_COMMAND);
    spc_kind kind;
    if (word == "compexp") kind = SPC_COMPEXP;
    else if (word == "xeq") kind = SPC_XEQ;
    else if (word == "data") kind = SPC_DATA;
    else if (word == "store") kind = SPC_STORE;
    else if (word == "inlinedata") kind = SPC_INLINEDATA;
    else if (word == "inlinestore") kind = SPC_INLINESTORE;
    else return err_report(199);

    // syntax_parse moves the position on, so the place after the operation word is kept for
    // compexp to return to.
    char *after_word = pc->position;
    const bool expression = kind == SPC_COMPEXP || kind == SPC_XEQ;
    sc->varlist_setting = expression ? SYNTAX_NOT_ALLOWED : SYNTAX_REQUIRED;
    sc->exp_setting = expression ? SYNTAX_REQUIRED : SYNTAX_NOT_ALLOWED;
    sc->exp_kind = SYNTAX_EXP_ANY;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    double count_arg[1];
    const int given = opt_number_args(&tok, sc, "r", 1, count_arg, 1, true);
    bool smart = false;
    // The option is looked up only for the inline kinds; with another kind it stays unclaimed for
    // opt_report_leftover to find.
    if (kind == SPC_INLINEDATA || kind == SPC_INLINESTORE)
        smart = opt_find(&tok, sc, "smartsegmentlogic", 5, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // The negated test also refuses a NaN. The upper bound is 2 to the 64th, from which the
    // conversion to uint64_t would be undefined; a fraction is cut off, so r(2.7) runs twice.
    if (given != 1 || !(count_arg[0] >= 1) || count_arg[0] >= 18446744073709551616.0) return err_report(198);
    const uint64_t n = (uint64_t)count_arg[0];

    dsa_store *s = dsa_sys.cur;
    // The type check comes before every loop, so a string variable in the list gives 109 with no
    // cell changed.
    if (!expression)
        for (int k = 0; k < sc->var_count; ++k)
            if (!storage_type_is_numeric(s->typ[sc->varlist[k] - 1])) return err_report(109);
    const uint64_t N = s ? dsa_nobs(s) : 0;

    switch (kind) {
    case SPC_COMPEXP:
        for (uint64_t r = 0; r < n; ++r) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            // Each pass compiles the same text again, so the position goes back and any
            // pushed-back token is dropped; otherwise that token would be read ahead of the equals
            // sign.
            pc->position = after_word;
            pc->pushed_back = 0;
            tok_next(pc, SYNTAX_SEP_STD);   // the equals sign
            if (int rc = expr_compile(pc, sc->exp_expr, EXPR_EXPECT_EITHER, 0, 0, nullptr, 0)) return rc;
        }
        return 0;
    case SPC_XEQ:
        for (uint64_t r = 0; r < n; ++r) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            // A string result is owned by this loop and must be freed to its pool on each pass, or
            // memory would grow with r(). Both branches evaluate at observation 1.
            if (sc->exp_expr->result_kind == EXPR_RESULT_STRING) {
                strval v = nullptr;
                expr_eval_value(sc->exp_expr, 1, &v);
                strval_free(sc->exp_expr->pool_id, v);
            } else {
                (void)expr_eval_obs(sc, sc->exp_expr, 1);
            }
        }
        return 0;
    case SPC_DATA:
        return 0;
    case SPC_STORE: {
        const double dot = missing_double(0);
        for (uint64_t r = 0; r < n; ++r) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            for (uint64_t i = 1; i <= N; ++i)
                for (int k = 0; k < sc->var_count; ++k) {
                    const int v = sc->varlist[k];
                    dsa_put_number(s, v, i, s->typ[v - 1], dot);
                }
        }
        return 0;
    }
    case SPC_INLINEDATA: {
        // The steps read nothing; the counter is volatile so that the loop
        // is really run.
        volatile uint64_t steps = 0;
        const uint64_t total = (uint64_t)sc->var_count;
        for (uint64_t r = 0; r < n; ++r) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            // One step stands for one cell: r(3) with 10 observations and 2 variables makes 60
            // steps.
            for (uint64_t i = 1; i <= N; ++i)
                for (uint64_t k = 0; k < total; ++k) steps = steps + 1;
        }
        return 0;
    }
    case SPC_INLINESTORE: {
        // N is also 0 when there is no dataset, so this return keeps missing_images from using a
        // null store.
        if (N == 0) return 0;
        const std::vector<missing_image> images = missing_images(s, sc);
        for (uint64_t r = 0; r < n; ++r) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            for (uint64_t i = 1; i <= N; ++i) {
                // With the option the record address is found once per observation; without it,
                // again for each variable. The bytes written are the same, so only the cost of
                // addressing differs.
                char *rec = smart ? dsa_record(s, i) : nullptr;
                for (const missing_image &m : images) {
                    char *base = smart ? rec : dsa_record(s, i);
                    std::memcpy(base + m.offset, m.bytes, m.width);
                }
            }
        }
        return 0;
    }
    }
    return 0;
}
