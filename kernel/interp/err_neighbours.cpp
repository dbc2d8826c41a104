// Neighbouring services of the error messages and the option lookups, as
// far as those subsystems are not built yet. Each answers as its subsystem
// does when the object it reads is absent.
#include "kernel/interp/err_neighbours.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/expr/expr_eval.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/names.h"
#include "kernel/output/disp.h"
#include "kernel/output/numfmt.h"

// ---- settings: `set matsize` is not built, so its default is in force ------
int setting_matsize() { return 400; }
int setting_maxvar() { return ksettings.maxvar; }

// ---- dataset store --------------------------------------------------------
// Without a current store the limits of a new store apply.
uint64_t data_k_max() { return dsa_sys.cur ? dsa_sys.cur->K_max : dsa_store{}.K_max; }
uint64_t data_n_max() { return dsa_sys.cur ? dsa_sys.cur->_N_max : dsa_store{}._N_max; }

// ---- standard syntax: no kernel command is replayed over by groups ---------
int syntax_by_count() { return 0; }

bool name_is_syntax_word(const char *name)
{
    static const char *const words[] = {"with", "using", "if", "in", "%", "=", ","};
    if (!name || !*name) return true;
    for (const char *w : words)
        if (std::strcmp(name, w) == 0) return true;
    return false;
}

// The numlist reader of the standard-syntax parser reads numbers, ranges
// and steps; until it is built this reads lists of single numbers (blanks
// or commas between them), the part of the numlist form that needs no
// range arithmetic, and refuses the rest as an invalid numlist.
int numlist_parse_tokens(parse_ctx *tok, double out[], int min_count, int max_count, int flags, double low,
                         double high, const char *stop)
{
    int n = 0;
    for (;;) {
        const char *t = tok_next(tok, " ,()");
        if (std::strcmp(t, ",") == 0) continue;
        if (!*t || std::strcmp(t, stop) == 0) break;
        double v;
        if (num_text_to_double_opt(t, &v, true)) return -numlist_error(121, false);
        if (!(v < 0x1p1023) && !(flags & NUMLIST_MISSING_OK)) return -numlist_error(127, false);
        if (v < low || v > high) return -numlist_error(125, false);
        if (n >= max_count) return -numlist_error(123, false);
        out[n++] = v;
    }
    if (n < min_count) return -numlist_error(122, false);
    return n;
}

int wgt_note_assumed(syntax_ctx *ctx, int kind)
{
    if (ctx->weight_kind != 0) return 0;
    ctx->weight_kind = kind;
    if (ctx->has_weight && ctx->weight_kind_untyped) {
        const char *name = kind == 1 ? "analytic" : kind == 2 ? "frequency" : kind == 8 ? "importance" : "sampling";
        std::string note = std::string("(") + name + " weights assumed)\n";
        interp.output_level = 1;
        disp_text(note.c_str());
    }
    return 0;
}

// No dataset variables can be named while the varlist parser is absent.
int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int flags)
{
    *count = 0;
    return err_variable_not_found(tok->token);
}

// ---- standard syntax and expressions ----------------------------------------
// The parser of the "=exp" element. A numeric literal (decimal, the exact
// hexadecimal form, or a missing value) is taken as its value at once; any
// other expression goes to the expression compiler.
namespace {
struct literal_expr_state {
    double value = 0;
};
literal_expr_state literal_expr;
// The compiled form of a literal: a pointer that only identifies the slot.
compiled_expr *const LITERAL = reinterpret_cast<compiled_expr *>(&literal_expr);
}  // namespace

int syntax_parse(parse_ctx *ctx, syntax_ctx *sc)
{
    sc->exp_expr = nullptr;
    if (std::strcmp(tok_next(ctx, TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    std::string text = ctx->position;
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    ctx->position += std::strlen(ctx->position);
    if (text.empty()) return err_report(198);
    double v;
    if (!num_text_to_double_opt(text.c_str(), &v, true)) {
        literal_expr.value = v;
        sc->exp_expr = LITERAL;
        return 0;
    }
    compiled_expr *compiled = nullptr;
    if (int rc = expr_compile_text(ctx, text.c_str(), &compiled, EXPR_NUMERIC)) return rc;
    sc->exp_expr = compiled;
    return 0;
}

double expr_eval_obs(syntax_ctx *sc, compiled_expr *e, int64_t obs)
{
    constexpr double MISSING = 0x1p1023;
    if (!e) return MISSING;
    if (e == LITERAL) return literal_expr.value;
    double v;
    if (expr_eval_obs_rc(e, static_cast<long>(obs), &v) != 0 || std::isnan(v)) return MISSING;
    return v;
}
