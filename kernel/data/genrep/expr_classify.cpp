// The expr_query command.
#include "kernel/data/genrep/expr_classify.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Variable numbers count from 1 and name slots from 0, so variable 1 is read from slot 0.
const char *var_name(int v) { return dsa_slot(dsa_sys.cur->nam, static_cast<uint32_t>(v - 1)); }

// Appends a blank-separated word; false when the list would not fit.
bool append(std::string *list, const std::string &word, int64_t room)
{
    const size_t extra = word.size() + (list->empty() ? 0 : 1);
    // The new length must stay below room: adding "cd" to "a b" makes 6 characters, which fits
    // when room is 7 but not when it is 6. A word that does not fit leaves the list unchanged.
    if (static_cast<int64_t>(list->size() + extra) >= room) return false;
    if (!list->empty()) *list += ' ';
    *list += word;
    return true;
}

}  // namespace

int expr_query_results(expr_var_collector *c, int64_t room)
{
    int rc = 0;
    std::vector<int32_t> vars(c->vars, c->vars + c->var_count);
    // std::unique drops only adjacent repeats, so the sort has to come first: 3, 1, 3 becomes 1,
    // 3. The names therefore follow variable number, not their order in the expression.
    std::sort(vars.begin(), vars.end());
    vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
    std::string names;
    for (int32_t v : vars)
        if (!append(&names, var_name(v), room)) {
            rc = 1000;
            break;
        }
    // Stored even when cut short, and as one blank when there are no variables; the two lists
    // below are left unset when empty.
    ret_set_macro("varnames", names.empty() ? " " : names.c_str(), RESULT_VISIBLE);
    if (rc) return rc;

    std::string ts;
    // Unlike the plain names, these terms keep the collector's order and any repeats.
    for (int i = 0; i < c->ts_count && !rc; ++i) {
        const expr_term_entry &t = c->ts_terms[i];
        if (!append(&ts, std::string(t.op) + "." + var_name(t.var), room)) rc = 1000;
    }
    if (!ts.empty()) ret_set_macro("tsvarlist", ts.c_str(), RESULT_VISIBLE);
    if (rc) return rc;

    std::string fv;
    for (int i = 0; i < c->fv_count && !rc; ++i) {
        const expr_term_entry &t = c->fv_terms[i];
        // Level 2 with an empty op on variable x gives "2.x".
        if (!append(&fv, std::to_string(t.level) + t.op + "." + var_name(t.var), room)) rc = 1000;
    }
    if (!fv.empty()) ret_set_macro("fvvarlist", fv.c_str(), RESULT_VISIBLE);
    return rc;
}

int cmd_expr_query(int)
{
    syntax_ctx ctx{};
    if (int rc = syntax_ctx_init(&ctx)) return rc;
    ctx.varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx.if_setting = SYNTAX_NOT_ALLOWED;
    ctx.in_setting = SYNTAX_NOT_ALLOWED;
    ctx.weight_setting = SYNTAX_NOT_ALLOWED;
    ctx.using_setting = SYNTAX_NOT_ALLOWED;
    ctx.options_setting = SYNTAX_NOT_ALLOWED;
    ctx.exp_setting = SYNTAX_REQUIRED;
    ctx.exp_kind = SYNTAX_EXP_ANY;
    expr_var_collector collector;
    // Attached before the parse, which compiles the expression and so fills the collector.
    ctx.exp_expr->var_collector = &collector;
    tok_peek_continues();
    int rc = syntax_parse(&interp.parse, &ctx);
    if (rc == 0) {
        // Reached only after a successful parse, so a syntax error does not clear r() here.
        ret_clear();
        const int64_t room = 129 * static_cast<int64_t>(dsa_sys.mirror.K_max) + 200;
        // A list too long for the line is cut; the command still succeeds.
        expr_query_results(&collector, room);
        const uint8_t kind = ctx.exp_expr->result_kind;
        const char *type = kind == EXPR_RESULT_NUMERIC  ? "numeric"
                           : kind == EXPR_RESULT_STRING ? "string"
                           : kind == EXPR_RESULT_MATRIX ? "matrix"
                                                         : "unknown";
        ret_set_macro("type", type, RESULT_VISIBLE);
    }
    // Runs on parse failure too; the collector is a local, so the expression must not keep its
    // address.
    ctx.exp_expr->var_collector = nullptr;
    expr_collector_free(&collector, 1);
    syntax_ctx_free(&ctx);
    return rc;
}
