// The standard-syntax parser.
//
// A command says element by element what it accepts, then calls
// syntax_parse, which reads the varlist through varlist_parse and then, in
// any order until the line ends, if, in, using, =exp, [weight=exp] and the
// options after a comma. Every message is printed in the error style; a
// failed parse leaves the context partly filled and the command does not
// use it.
#include "kernel/interp/parse/std_syntax.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// The two separator sets differ in - and + alone: with the second a signed number such as -5 stays
// one token, so observation numbers and options are read with it.
const char SYNTAX_SEP_STD[] = " \\\"'`@~:;,<>/?!|#$%^&*()-+=[]{}";
const char SYNTAX_SEP_NUM[] = " \\\"'`@~:;,<>/?!|#$%^&*()=[]{}";

syntax_state syntax_module;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int MSG_NOT_ALLOWED = 25;   // "%s not allowed"
constexpr int MSG_REQUIRED = 26;      // "%s required"
constexpr int NOBJ_KIND_SYMBOL = 3;   // the by-replay record

int64_t n_obs() { return static_cast<int64_t>(dsa_sys.mirror.N); }
int32_t n_vars() { return static_cast<int32_t>(dsa_sys.mirror.K); }

int not_allowed(const char *what) { return err_msg_arg(what, MSG_NOT_ALLOWED, 101); }
int required(const char *what) { return err_msg_arg(what, MSG_REQUIRED, 100); }

// The lag-search range follows the command's observations.
void set_range(syntax_ctx *ctx, int64_t first, int64_t last)
{
    ctx->first = first;
    ctx->last = last;
    syntax_module.lag_first = first;
    syntax_module.lag_last = last;
}

// "invalid 'tok'" for a token the parser did not understand.
int token_left(const char *tok)
{
    std::string msg = "invalid '";
    msg += tok;
    msg += "'\n";
    interp.output_level = LEVEL_ERROR;
    disp_text(msg.c_str());
    return 198;
}

// Compiles the expression at the parse position into rec.
int compile_into(parse_ctx *pc, compiled_expr *rec, int kind, int bracket, int scan_only, const syntax_ctx *ctx,
                 bool override_names)
{
    const char *names = override_names ? ctx->name_table : nullptr;
    int count = override_names ? ctx->name_count : 0;
    return expr_compile(pc, rec, kind, bracket, scan_only, names, count);
}

// ---- in range --------------------------------------------------------------
int parse_in(parse_ctx *pc, syntax_ctx *ctx)
{
    if (ctx->in_setting == SYNTAX_NOT_ALLOWED) return not_allowed("in range");
    if (interp.by_phase != 0 || syntax_module.program_under_by) {
        interp.output_level = LEVEL_ERROR;
        disp_text("'in' may not be combined with 'by'\n");
        return 190;
    }
    if (ctx->has_in) return err_report(198);

    const int64_t N = n_obs();
    std::string text = tok_next(pc, SYNTAX_SEP_NUM);
    int64_t first, last;
    if (!syntax_obs_number(text.c_str(), ctx->in_setting, N, &first)) return 198;
    last = first;
    // Without a slash the range is a single observation and the token goes back for the element
    // loop. With 100 observations, 5/-1 gives first 5 and last 100, while in_text keeps 5/-1 as
    // typed.
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_NUM), "/") == 0) {
        std::string second = tok_next(pc, SYNTAX_SEP_NUM);
        if (!syntax_obs_number(second.c_str(), ctx->in_setting, N, &last)) return 198;
        text += "/";
        text += second;
    } else {
        tok_push_back(pc);
    }
    // The upper bound is not tested under the wide setting, where a range may reach beyond the
    // present observations.
    if (last < first || first < 1 || (ctx->in_setting != SYNTAX_IN_ALLOWED_WIDE && last > N)) {
        interp.output_level = LEVEL_ERROR;
        disp_text("observation numbers out of range\n");
        return 198;
    }
    ctx->first = first;
    ctx->last = last;
    ctx->has_in = 1;
    std::strncpy(ctx->in_text, text.c_str(), SYNTAX_IN_TEXT_SIZE - 1);
    ctx->in_text[SYNTAX_IN_TEXT_SIZE - 1] = '\0';
    return 0;
}

// ---- options ----------------------------------------------------------------
// Passes over an option's argument: the "(" has been read; tokens are
// skipped to the matching ")", nested parentheses counted and quoted texts
// passed over whole.
int skip_option_argument(parse_ctx *pc)
{
    // Starts at 1 for the parenthesis already read: for a(b(c) d) the depth goes 1, 2, 1, 0 and
    // the scan ends at the last one.
    int depth = 1;
    for (;;) {
        char *p = pc->position;
        while (*p == ' ') ++p;
        // Quoted text has to be passed before tok_next sees it, or a ) inside the quotes would
        // close the argument.
        if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
            const char *end = tok_quoted_end(p);
            if (!end) {
                interp.output_level = LEVEL_ERROR;
                disp_text("unmatched quote\n");
                return 198;
            }
            pc->position = const_cast<char *>(end);
            continue;
        }
        const char *t = tok_next(pc, SYNTAX_SEP_NUM);
        if (!*t) return required(")");
        if (std::strcmp(t, "(") == 0) ++depth;
        else if (std::strcmp(t, ")") == 0 && --depth == 0) return 0;
    }
}

// Records where each option begins in the line and does not copy it, so the line has to stay in
// place as long as the command reads its options. A second comma ends the options and hands
// control back to the element loop, so more elements, or another comma with more options, may
// follow.
int parse_options(parse_ctx *pc, syntax_ctx *ctx)
{
    if (ctx->options_setting == SYNTAX_NOT_ALLOWED) return not_allowed("options");
    for (;;) {
        const char *t = tok_next(pc, SYNTAX_SEP_NUM);
        if (!*t) {
            tok_push_back(pc);
            return 0;
        }
        if (std::strcmp(t, ",") == 0) return 0;
        if (ctx->option_count >= SYNTAX_OPTION_MAX) return err_report(1003);
        ctx->options[ctx->option_count] = pc->token_start;
        ctx->option_flags[ctx->option_count] = 0;
        ctx->option_count++;
        // An argument must follow the word at once.
        if (*pc->position == '(') {
            // For name(x) the argument is consumed here together with its word; for name (x) the
            // blank makes the ( an option word of its own.
            tok_next(pc, SYNTAX_SEP_NUM);
            if (int rc = skip_option_argument(pc)) return rc;
        }
    }
}

// ---- weights ----------------------------------------------------------------
struct weight_word {
    const char *full;
    int min;
    uint8_t kind;
};

// With a minimum of 2, both fw and fweight match fweight; f is too short, and fweights is longer
// than the full word.
bool abbreviates(const char *typed, const char *full, int min)
{
    size_t n = std::strlen(typed);
    return n >= static_cast<size_t>(min) && n <= std::strlen(full) && std::strncmp(typed, full, n) == 0;
}

// The opening bracket has been read. syntax_weight_type stores the kind, and has_weight is raised
// once the expression has compiled. The =exp element shares exp_expr and has_weight with this one,
// so a line can carry one or the other but not both.
int parse_weight(parse_ctx *pc, syntax_ctx *ctx)
{
    std::string word = tok_next(pc, SYNTAX_SEP_STD);
    // This test stands before the setting is looked at, so [] passes even for commands that take
    // no weights.
    if (word == "]") return 0;  // empty brackets are ignored
    if (ctx->weight_setting == SYNTAX_NOT_ALLOWED) return not_allowed("weights");
    if (ctx->has_weight) {
        interp.output_level = LEVEL_ERROR;
        disp_text("too many weights\n");
        return 198;
    }
    if (int rc = syntax_weight_type(ctx, word.c_str())) return rc;
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "=") != 0) return err_report(198);
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    if (int rc = compile_into(pc, ctx->exp_expr, SYNTAX_EXP_NUMERIC, 1, 0, ctx, false)) return rc;
    ctx->has_weight = 1;
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "]") != 0) return err_report(198);
    return 0;
}

// ---- the element loop ---------------------------------------------------------
int parse_elements_inner(parse_ctx *pc, syntax_ctx *ctx, bool *token_left_over)
{
    *token_left_over = false;
    ctx->weight_typed = 0;
    ctx->weight_kind = 0;
    ctx->weight_old_style = 0;
    if (ctx->if_setting == SYNTAX_IN_ALLOWED_WIDE) ctx->if_setting = SYNTAX_ALLOWED;

    if (interp.by_phase != 0) {
        if (ctx->by_setting == SYNTAX_NOT_ALLOWED) return err_report(190);
        // Under by the command works on the group the prefix narrowed to.
        set_range(ctx, interp.obs_base_first, interp.obs_base_last);
    } else {
        set_range(ctx, 1, n_obs());
        interp.obs_base_first = 1;
        interp.obs_base_last = n_obs();
    }
    ctx->has_varlist = 0;
    ctx->has_in = 0;
    ctx->in_text[0] = '\0';
    ctx->has_if = 0;
    ctx->has_weight = 0;
    ctx->using_name[0] = '\0';
    ctx->using_typed[0] = '\0';
    ctx->option_count = 0;
    // The group's range counts as a given in, which satisfies a command that requires one. A typed
    // in is still refused, by parse_in.
    if (interp.by_phase != 0) ctx->has_in = 1;
    if (ctx->in_setting == SYNTAX_IN_ALLOWED_WIDE) {
        ctx->last = SYNTAX_OBS_MAX;
        syntax_module.lag_last = SYNTAX_OBS_MAX;
    }

    if (int rc = varlist_parse(pc, ctx)) return rc;

    for (;;) {
        const char *t = tok_next(pc, SYNTAX_SEP_STD);
        if (!*t) break;
        if (std::strcmp(t, "if") == 0) {
            if (ctx->if_setting == SYNTAX_NOT_ALLOWED) return not_allowed("if");
            if (ctx->has_if) {
                // A command that asked to stop quietly gets the second if back as its next token,
                // to read for itself; for others it is an error.
                if (ctx->stop_quietly) {
                    *token_left_over = true;
                    tok_push_back(pc);
                    break;
                }
                return err_report(198);
            }
            // The raised count holds for this one compilation and is put back before rc is tested,
            // so a failed expression does not leave it changed.
            int32_t saved = interp.committed_vars;
            if (ctx->in_setting == SYNTAX_IN_ALLOWED_WIDE) interp.committed_vars = n_vars();
            int rc = ctx->linear_test
                         ? expr_compile_equation(pc, ctx->if_expr, ctx->exp_expr, ctx->name_table, ctx->name_count)
                         : compile_into(pc, ctx->if_expr, SYNTAX_EXP_NUMERIC, 0,
                                        ctx->if_setting == SYNTAX_IF_NOT_COMPILED, ctx, true);
            interp.committed_vars = saved;
            if (rc) return rc;
            ctx->if_expr->stop_gives_zero = 1;
            ctx->has_if = 1;
        } else if (std::strcmp(t, "in") == 0) {
            if (int rc = parse_in(pc, ctx)) return rc;
        } else if (std::strcmp(t, "using") == 0) {
            if (ctx->using_setting == SYNTAX_NOT_ALLOWED) return not_allowed("using");
            if (ctx->using_name[0]) return err_report(198);
            // On failure the next token decides. Under the wide setting, using followed by the end
            // of the line or a comma stores *.*, as in using, replace. The token is pushed back
            // once more so that the loop still sees the comma.
            if (tok_next_string(pc, ctx->using_name) != 0) {
                ctx->using_name[0] = '\0';
                tok_push_back(pc);
                const char *next = tok_next(pc, SYNTAX_SEP_STD);
                bool ends = !*next || std::strcmp(next, ",") == 0;
                tok_push_back(pc);
                if (ctx->using_setting == SYNTAX_IN_ALLOWED_WIDE && ends)
                    std::strcpy(ctx->using_name, "*.*");
                else
                    return err_report(7197);
            }
        } else if (t[0] == '=') {
            if (ctx->exp_setting == SYNTAX_NOT_ALLOWED && ctx->weight_setting == SYNTAX_NOT_ALLOWED)
                return not_allowed("=exp");
            if (ctx->has_weight) return err_report(198);
            int kind = ctx->exp_kind;
            // A weight has to be numeric, whatever kind of expression the command asked for in
            // exp_kind.
            if (ctx->weight_setting != SYNTAX_NOT_ALLOWED) {
                ctx->weight_typed = 0;
                ctx->weight_kind = 0;
                ctx->weight_old_style = 1;
                ctx->exp_kind = SYNTAX_EXP_NUMERIC;
                kind = SYNTAX_EXP_NUMERIC;
            }
            // A two-character token such as "==" leaves its second
            // character to the expression.
            if (t[1]) pc->position = pc->token_start + 1;
            if (int rc = compile_into(pc, ctx->exp_expr, kind, 0, 0, ctx, true)) return rc;
            // has_weight doubles as the sign that =exp was given; the test for a required =exp
            // below reads it.
            ctx->has_weight = 1;
        } else if (std::strcmp(t, ",") == 0) {
            if (int rc = parse_options(pc, ctx)) return rc;
        } else if (std::strcmp(t, "[") == 0) {
            if (int rc = parse_weight(pc, ctx)) return rc;
        } else {
            tok_push_back(pc);
            *token_left_over = true;
            break;
        }
    }

    // The wide settings hold for this parse alone. For using, wide turns into required, so a line
    // without the word using fails below, while using without a name has already become *.* and
    // passes.
    if (ctx->in_setting == SYNTAX_IN_ALLOWED_WIDE) ctx->in_setting = SYNTAX_ALLOWED;
    if (ctx->using_setting == SYNTAX_IN_ALLOWED_WIDE) ctx->using_setting = SYNTAX_REQUIRED;

    if (ctx->in_setting == SYNTAX_REQUIRED && !ctx->has_in) return required("in range");
    if (ctx->one_of && !ctx->has_in && !ctx->has_varlist && !ctx->has_if)
        return required("varlist, if exp, or in range");
    if (ctx->using_setting == SYNTAX_REQUIRED && !ctx->using_name[0]) return required("using");
    if (ctx->exp_setting == SYNTAX_REQUIRED && !ctx->has_weight) return required("=exp");
    // The loop pushed the token back, so it is read again here to be named in the message. With
    // stop_quietly it stays in place for the caller.
    if (!ctx->stop_quietly && *token_left_over) {
        std::string tok = tok_next(pc, SYNTAX_SEP_STD);
        return token_left(tok.c_str());
    }
    if (ctx->weight_old_style) {
        if (interp.version >= 300) return err_report(198);
        if (!interp.from_program) {
            interp.output_level = 1;
            disp_text("(please avoid =exp old-style weight syntax)\n");
        }
    }
    return 0;
}

// On failure the output level stays at error, so what is printed next still has the error style;
// on success the caller's own level comes back.
int parse_elements(parse_ctx *pc, syntax_ctx *ctx)
{
    uint8_t saved_level = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    bool left = false;
    int rc = parse_elements_inner(pc, ctx, &left);
    if (rc == 0) interp.output_level = saved_level;
    return rc;
}

// Running sums in an expression build up in sum_acc, so totals left by an earlier command would
// otherwise enter the next one.
void reset_expr_results(compiled_expr *rec)
{
    if (!rec) return;
    for (int i = 0; i < 5; ++i) rec->sum_acc[i] = 0.0;
}

}  // namespace

// ---- public routines ------------------------------------------------------------

void tok_push_back(parse_ctx *pc)
{
    // There are two ways back. A token that was itself redelivered is flagged to come once more;
    // another one is undone by moving the position to where it began. With neither, nothing
    // happens.
    if (pc->redelivered) {
        pc->pushed_back = 1;
    } else if (pc->token_start) {
        pc->position = pc->token_start;
    }
}

// With N = 100, f is 1, l is 100, -1 is 100 + 1 - 1 = 100 and -5 is 96, while -101 gives 0 and is
// refused. Under the wide setting l is SYNTAX_OBS_MAX and negative numbers are refused. With no
// observations l is 0 and fails as well. A number above N passes here; parse_in tests that bound.
bool syntax_obs_number(const char *token, int in_setting, int64_t N, int64_t *out)
{
    const bool wide = in_setting == SYNTAX_IN_ALLOWED_WIDE;
    int64_t v = 0;
    bool ok = true;
    if (std::strcmp(token, "f") == 0 || std::strcmp(token, "F") == 0) {
        v = 1;
    } else if (std::strcmp(token, "l") == 0 || std::strcmp(token, "L") == 0) {
        v = wide ? SYNTAX_OBS_MAX : N;
    } else if (int_text_parse_signed(&v, token) || v > SYNTAX_OBS_MAX || v < -SYNTAX_OBS_MAX) {
        ok = false;
    } else if (v < 0 && !wide) {
        v = N + 1 + v;  // -1 is the last observation
    }
    if (!ok || v < 1) {
        std::string msg = "'";
        msg += token;
        msg += "' invalid observation number\n";
        interp.output_level = LEVEL_ERROR;
        disp_text(msg.c_str());
        return false;
    }
    *out = v;
    return true;
}

int syntax_weight_type(syntax_ctx *ctx, const char *typed)
{
    std::string word = typed;
    // Any start of the word, down to w, records WEIGHT_DEFAULT and returns before weights_allowed
    // is looked at.
    if (abbreviates(typed, "weight", 1)) {
        ctx->weight_typed = WEIGHT_DEFAULT;
        ctx->weight_kind = WEIGHT_DEFAULT;
        return 0;
    }
    // These words are mapped to a short form and then go through the same table, so cell ends up
    // as aweight and is still subject to weights_allowed.
    if (abbreviates(typed, "cellsize", 4)) word = "aw";
    else if (abbreviates(typed, "frequency", 4)) word = "fw";
    static const weight_word kinds[] = {
        {"fweight", 2, WEIGHT_FW}, {"aweight", 2, WEIGHT_AW}, {"pweight", 2, WEIGHT_PW}, {"iweight", 2, WEIGHT_IW}};
    for (const weight_word &k : kinds) {
        if (!abbreviates(word.c_str(), k.full, k.min)) continue;
        if (!(ctx->weights_allowed & k.kind)) {
            err_print_kmcl(std::string("{bf}") + k.full + "{sf}s");
            return not_allowed("");
        }
        ctx->weight_typed = k.kind;
        ctx->weight_kind = k.kind;
        return 0;
    }
    interp.output_level = LEVEL_ERROR;
    std::string msg = std::string(typed) + " unknown weight type\n";
    disp_text(msg.c_str());
    return 198;
}

bool name_is_syntax_word(const char *name)
{
    static const char *const words[] = {"with", "using", "if", "in", "%", "=", ","};
    // An empty or null name counts as a syntax word, so a caller that treats an empty token
    // differently has to test for it first.
    if (!name || !*name) return true;
    for (const char *w : words)
        if (std::strcmp(name, w) == 0) return true;
    return false;
}

// Outside by this is one pass through parse_elements. Under by with three groups, the first parses
// and saves the result, the second restores it and works on a copy of the kept factor-variable
// list, and the third restores it, uses up the kept list itself and frees the record.
int syntax_parse(parse_ctx *pc, syntax_ctx *ctx)
{
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    reset_expr_results(ctx->if_expr);
    reset_expr_results(ctx->exp_expr);
    // Factor-variable lists belong to the command that made them.
    fvlist_reset_slot(ctx, 0);

    // A first group parses afresh: a record left by a loop that ended early
    // must not stand in for a parse of this line that fails.
    if (interp.by_phase == 1) nobj_free(nobj_find("symbol", NOBJ_KIND_SYMBOL, nullptr));
    if (interp.by_phase == 2 && nobj_find("symbol", NOBJ_KIND_SYMBOL, nullptr)) {
        // Later by-groups replay the first group's parse. A kept
        // factor-variable list is copied while more groups follow and used
        // up by the last; the list used goes to slot 0, freed at the next
        // parse.
        syntax_restore_by(ctx);
        // Set after the restore, so that the bounds of this group stand and not saved ones.
        set_range(ctx, interp.obs_base_first, interp.obs_base_last);
        if (fvlist *kept = ctx->fvlist) {
            fvlist *used = kept;
            if (!interp.by_last_group && !(used = fvlist_clone(kept))) return err_report(950);
            fvlist_move_to_slot(used, 0);
            ctx->fvlist = used;
        }
        if (interp.by_last_group) nobj_free(nobj_find("symbol", NOBJ_KIND_SYMBOL, nullptr));
        return 0;
    }
    // A later group without a record (the first group's parse failed, under
    // rc0) parses the line as the first group did, and meets the same
    // error; a success is kept for the groups after it.
    if (int rc = parse_elements(pc, ctx)) return rc;
    if (interp.by_phase == 0 || (interp.by_phase == 2 && interp.by_last_group)) return 0;
    if (!interp.by_last_group && ctx->fvlist) {
        // The first group's list is kept for the later groups in slot 19;
        // the command works on a copy in slot 0.
        fvlist_reset_slot(nullptr, FV_SLOT_BY);
        fvlist *kept = ctx->fvlist;
        fvlist_move_to_slot(kept, FV_SLOT_BY);
        nobj_rename(kept, "varlist");
        fvlist *copy = fvlist_clone(kept);
        if (!copy) return err_report(950);
        fvlist_move_to_slot(copy, 0);
        nobj_rename(copy, "_toc");
        ctx->fvlist = copy;
    }
    return syntax_save_by(ctx);
}

int syntax_parse_using_prefixed(parse_ctx *pc, syntax_ctx *ctx)
{
    // Static because ctx->options points into this text after the return. A second call overwrites
    // it, so the options of the first have to be read before that.
    static std::string line;
    static parse_ctx at;
    line = std::string("using ") + pc->position;
    parse_ctx_point(&at, line.data());
    int rc = syntax_parse(&at, ctx);
    // The text was read through the other context, so the caller's own is moved to the end of its
    // line and a token waiting to be redelivered is dropped.
    pc->position += std::strlen(pc->position);
    pc->pushed_back = 0;
    return rc;
}

// Looks at the first token, then puts the context back: mydata, clear is parsed as using mydata,
// clear. An empty line, or one that starts with using or a comma, is parsed as it stands.
int syntax_parse_using_first(parse_ctx *pc, syntax_ctx *ctx)
{
    parse_save saved;
    parse_ctx_save(pc, &saved);
    const std::string first = tok_next(pc, TOK_SEP_COMMAND);
    parse_ctx_restore(pc, &saved);
    if (first.empty() || first == "using" || first == ",") return syntax_parse(pc, ctx);
    return syntax_parse_using_prefixed(pc, ctx);
}

// Here the whole line is scanned: price mpg using out has using further on and is parsed as typed,
// while out, replace gets using put in front. An empty line gets it too, unlike in
// syntax_parse_using_first; the test of first.empty() keeps name_is_syntax_word from taking it for
// a syntax word.
int syntax_parse_using_rule(parse_ctx *pc, syntax_ctx *ctx)
{
    parse_save saved;
    parse_ctx_save(pc, &saved);
    const std::string first = tok_next(pc, TOK_SEP_COMMAND);
    bool as_typed = !first.empty() && name_is_syntax_word(first.c_str());
    for (std::string t = first; !as_typed && !t.empty(); t = tok_next(pc, TOK_SEP_COMMAND))
        if (t == "using") as_typed = true;
    parse_ctx_restore(pc, &saved);
    if (as_typed) return syntax_parse(pc, ctx);
    return syntax_parse_using_prefixed(pc, ctx);
}

// A shorter parse that starts from the whole dataset and takes if, in and options in any order.
// The settings in ctx are heeded for in and options but not for if, and no by record is read or
// saved. An error return leaves the output level at error.
int syntax_parse_ifin(parse_ctx *pc, syntax_ctx *ctx)
{
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    uint8_t saved_level = interp.output_level;
    interp.output_level = LEVEL_ERROR;
    set_range(ctx, 1, n_obs());
    ctx->has_varlist = 0;
    ctx->has_in = 0;
    ctx->has_if = 0;
    ctx->has_weight = 0;
    ctx->using_name[0] = '\0';
    ctx->using_typed[0] = '\0';
    ctx->option_count = 0;
    ctx->in_text[0] = '\0';
    bool left = false;
    int rc = 0;
    for (;;) {
        const char *t = tok_next(pc, SYNTAX_SEP_STD);
        if (!*t) break;
        if (std::strcmp(t, "if") == 0) {
            if (ctx->has_if) {
                tok_push_back(pc);
                left = true;
                break;
            }
            if ((rc = expr_compile(pc, ctx->if_expr, SYNTAX_EXP_NUMERIC, 0, 0, nullptr, 0))) return rc;
            ctx->if_expr->stop_gives_zero = 1;
            ctx->has_if = 1;
        } else if (std::strcmp(t, "in") == 0) {
            if ((rc = parse_in(pc, ctx))) return rc;
        } else if (std::strcmp(t, ",") == 0) {
            if ((rc = parse_options(pc, ctx))) return rc;
        } else {
            tok_push_back(pc);
            left = true;
            break;
        }
    }
    if (left && !ctx->stop_quietly) {
        std::string tok = tok_next(pc, SYNTAX_SEP_STD);
        return token_left(tok.c_str());
    }
    interp.output_level = saved_level;
    return 0;
}

// Makes the equals sign optional: with 5 as the next token the caller reads = and then 5, as if =
// 5 had been typed. The position is put back in either case, so the token looked at here is read
// again.
void tok_peek_continues()
{
    parse_ctx *pc = &interp.parse;
    if (pc->pushed_back) return;  // the next token is already decided
    char *saved_position = pc->position;
    const char *t = tok_next(pc, SYNTAX_SEP_STD);
    bool keep = !*t || std::strcmp(t, ",") == 0 || std::strcmp(t, "=") == 0;
    pc->position = saved_position;
    if (!keep) {
        std::strcpy(pc->token, "=");
        pc->token_start = saved_position;
        pc->pushed_back = 1;
    }
}

void opt_clear_precheck(parse_ctx *pc)
{
    if (dsa_sys.mirror.K == 0 && dsa_sys.mirror.N == 0) return;
    if (opt_clear_given(pc)) dataset_clear(1);
}

// Looks ahead for clear as an option without using up the line. A word inside parentheses or
// brackets does not count, so replace(clear) is passed over, and clear has to be spelled out. Each
// comma at the outer level switches option reading on or off, in step with parse_options.
bool opt_clear_given(parse_ctx *pc)
{
    parse_ctx saved;
    parse_ctx_save(pc, &saved);
    int depth = 0;
    bool in_options = false, found = false;
    for (;;) {
        const char *t = tok_next(pc, SYNTAX_SEP_STD);
        if (!*t) break;
        if (t[0] == '(' || t[0] == '[') {
            ++depth;
        } else if (t[0] == ')' || t[0] == ']') {
            if (--depth < 0) break;
        } else if (depth == 0 && std::strcmp(t, ",") == 0) {
            in_options = !in_options;
        } else if (depth == 0 && in_options && std::strcmp(t, "clear") == 0) {
            found = true;
            break;
        }
    }
    parse_ctx_restore(pc, &saved);
    pc->pushed_back = 0;
    return found;
}

namespace {

// The global context reset to options only and the using element given.
syntax_ctx *options_only(uint8_t using_setting, uint8_t options_setting)
{
    // The settings go into the global context, so the caller finds its options in syntax_global
    // after the parse.
    syntax_ctx *sc = &syntax_global;
    syntax_ctx_reset(sc);
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = using_setting;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = options_setting;
    return sc;
}

}  // namespace

int syntax_parse_options(parse_ctx *pc, uint8_t using_setting, uint8_t options_setting)
{
    return syntax_parse(pc, options_only(using_setting, options_setting));
}

int syntax_parse_options_using_first(parse_ctx *pc, uint8_t using_setting, uint8_t options_setting)
{
    return syntax_parse_using_first(pc, options_only(using_setting, options_setting));
}
