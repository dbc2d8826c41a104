// _msparse and _ms_parse_parts: one stripe element given as text, handed
// back re-spelled in a chosen form or split into its parts.
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr const char *WORK_NAME = "<msparse>";
constexpr int WORK_KIND = 11;

int grammar_version() { return interp.version >= 1500 ? interp.version : 1499; }

struct desc_holder {
    ms_eldesc *desc = ms_desc_new();
    ~desc_holder() { ms_desc_free(desc); }
};

// The word a term type is reported by.
const char *type_word(int type)
{
    switch (type) {
    case MS_TT_simple: return "variable";
    case MS_TT_error: return "error";
    case MS_TT_factor: return "factor";
    case MS_TT_latent: return "latent";
    case MS_TT_function: return "function";
    case MS_TT_interaction: return "interaction";
    case MS_TT_product: return "product";
    default: return nullptr;
    }
}

std::string level_marks(const ms_part &p, bool omitted)
{
    char b[32];
    if (p.base) std::snprintf(b, sizeof b, "%db", p.level);
    else if (omitted) std::snprintf(b, sizeof b, "%do", p.level);
    else std::snprintf(b, sizeof b, "%d", p.level);
    return b;
}

std::string numbered(const char *name, int k) { return std::string(name) + std::to_string(k); }

void set_if(const std::string &name, const std::string &text)
{
    if (!text.empty()) ret_set_macro(name.c_str(), text.c_str(), RESULT_VISIBLE);
}

// The text of a latent part with its level variables.
std::string latent_text(const ms_part &p)
{
    std::string s = p.name;
    if (p.nidvars > 0) {
        s += "[";
        for (int k = 0; k < p.nidvars; ++k) {
            s += p.idname[k];
            if (k + 1 < p.nidvars && p.idop[k]) s += p.idop[k];
        }
        s += "]";
    }
    return s;
}

std::string function_text(const ms_eldesc &desc, int f)
{
    ms_eldesc *one = ms_desc_new();
    if (!one) return "";
    ms_desc_clear(one);
    one->type = MS_TT_function;
    one->funcs[0] = desc.funcs[f];
    one->nfuncs = 1;
    std::vector<char> buf(PARSE_TOKEN_SIZE);
    ms_desc_format(one, 2, 0, buf.data(), static_cast<int64_t>(buf.size()));
    ms_desc_free(one);
    return buf.data();
}

}  // namespace

int cmd_msparse(int)
{
    parse_ctx *pc = &interp.parse;
    // The element ends at the first comma outside parentheses.
    const char *start = pc->position;
    int depth = 0;
    const char *p = start;
    for (; *p; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')') --depth;
        else if (*p == ',' && depth == 0) break;
    }
    if (!*p && depth != 0) return at_spec_error(depth);
    std::string element(start, p);
    while (!element.empty() && element.back() == ' ') element.pop_back();
    pc->position = const_cast<char *>(p);
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    syntax_ctx *ctx = &syntax_global;
    const bool eq = opt_switch(pc, ctx, "eq", 2, 0) == 1;
    const bool ivar = opt_switch(pc, ctx, "ivar", 2, 0) == 1;
    const bool full = opt_switch(pc, ctx, "full", 2, 0) == 1;
    const bool reallyfull = opt_switch(pc, ctx, "reallyfull", 2, 0) == 1;
    const bool quote = opt_switch(pc, ctx, "quote", 2, 0) == 1;
    const bool bracket = opt_switch(pc, ctx, "bracket", 2, 0) == 1;
    const bool omit = opt_switch(pc, ctx, "omit", 4, 1) == 1;
    const bool noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    const bool debug = opt_switch(pc, ctx, "debug", 5, 0) == 1;
    const bool size = opt_switch(pc, ctx, "size", 4, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if ((eq && (ivar || full || reallyfull)) || (ivar && (full || reallyfull)) || (full && reallyfull)) {
        err_print("only one of eq, ivar, or full is allowed\n");
        return 198;
    }
    if (quote && bracket) {
        err_print("only one of quote or bracket is allowed\n");
        return 198;
    }
    desc_holder h;
    if (!h.desc) return 950;
    parse_ctx local{};
    if (int rc = ms_desc_parse(&local, h.desc, element.c_str(), grammar_version(), 0, 0, 1)) return rc;
    if (debug) ms_p_debug(h.desc);
    ms_drop(WORK_NAME, WORK_KIND, 0);
    ms_stripe *ms = ms_create(WORK_NAME, WORK_KIND, 1);
    if (!ms) return 950;
    struct drop_work {
        ~drop_work() { ms_drop(WORK_NAME, WORK_KIND, 0); }
    } drop;
    if (int rc = ms_append_desc(ms, h.desc)) return rc;
    if (debug) {
        ms_debug(ms, -1);
        if (size) {
            ms_size_report(ms);
            interp.output_level = 1;
            disp_text("\n");
        }
    }
    const int mode = eq ? 0 : ivar ? 2 : reallyfull ? 5 : 3;
    const int style = quote ? 2 : bracket ? 1 : 0;
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return err_report(9710);
    ret_clear();
    if (int rc = ms_elements_text(ms, 0, 1, mode, style, omit ? 1 : 0, 0, work.p,
                                  static_cast<int64_t>(mac_line_capacity())))
        return rc;
    ret_set_macro("stripe", work.p, RESULT_VISIBLE);
    ret_set_scalar("omit", h.desc->omit ? 1 : 0, RESULT_VISIBLE);
    if (noisily || debug) ms_show_paragraph(work.p);
    return 0;
}

int cmd_ms_parse_parts(int)
{
    parse_ctx *pc = &interp.parse;
    workbuf_scope work(mac_line_capacity());
    desc_holder h;
    if (!work.p || !h.desc) return 950;
    ret_clear();
    if (int rc = ms_desc_parse_tok(pc, h.desc, grammar_version(), 0, 0, 1)) return rc;
    const ms_eldesc &s = *h.desc;
    const char *word = type_word(s.type);
    if (!word) return 0;
    ret_set_macro("type", word, RESULT_VISIBLE);
    bool omitted = s.omit != 0;
    switch (s.type) {
    case MS_TT_simple:
    case MS_TT_error: {
        const ms_part &v = s.vars[0];
        std::string op = std::string(s.omit ? "o" : "") + v.op + (v.has_e ? "e" : "");
        set_if("op", op);
        set_if("ts_op", v.op);
        ret_set_macro("name", v.name, RESULT_VISIBLE);
        break;
    }
    case MS_TT_factor: {
        const ms_part &f = s.facs[0];
        ret_set_scalar("base", f.base ? 1 : 0, RESULT_VISIBLE);
        ret_set_scalar("level", f.level, RESULT_VISIBLE);
        set_if("op", level_marks(f, s.omit) + f.op);
        set_if("ts_op", f.op);
        ret_set_macro("name", f.name, RESULT_VISIBLE);
        if (f.base) omitted = true;
        break;
    }
    case MS_TT_latent: {
        const ms_part &l = s.Lvars[0];
        set_if("op", std::string(s.omit ? "o" : "") + (l.has_e ? "e" : ""));
        ret_set_macro("name", latent_text(l).c_str(), RESULT_VISIBLE);
        break;
    }
    case MS_TT_function:
        ret_set_macro("name", function_text(s, 0).c_str(), RESULT_VISIBLE);
        ret_set_scalar("k_names", 1, RESULT_VISIBLE);
        break;
    default: {
        int k = 0;
        for (int f = 0; f < s.nfuncs; ++f) ret_set_macro(numbered("name", ++k).c_str(), function_text(s, f).c_str(), RESULT_VISIBLE);
        for (int i = 0; i < s.nfacs; ++i) {
            const ms_part &f = s.facs[i];
            ++k;
            ret_set_macro(numbered("name", k).c_str(), f.name, RESULT_VISIBLE);
            set_if(numbered("op", k), level_marks(f, s.omit) + f.op);
            set_if(numbered("ts_op", k), f.op);
            ret_set_scalar(numbered("level", k).c_str(), f.level, RESULT_VISIBLE);
            ret_set_scalar(numbered("base", k).c_str(), f.base ? 1 : 0, RESULT_VISIBLE);
        }
        for (int i = 0; i < s.nvars; ++i) {
            const ms_part &v = s.vars[i];
            ++k;
            ret_set_macro(numbered("name", k).c_str(), v.name, RESULT_VISIBLE);
            set_if(numbered("op", k), std::string("c") + (s.omit ? "o" : "") + v.op + (v.has_e ? "e" : ""));
            set_if(numbered("ts_op", k), v.op);
        }
        for (int i = 0; i < s.nLvars; ++i) {
            const ms_part &l = s.Lvars[i];
            ++k;
            ret_set_macro(numbered("name", k).c_str(), latent_text(l).c_str(), RESULT_VISIBLE);
            set_if(numbered("op", k), std::string(s.omit ? "o" : "") + (l.has_e ? "e" : ""));
        }
        ret_set_scalar("k_names", k, RESULT_VISIBLE);
        break;
    }
    }
    ret_set_scalar("omit", omitted ? 1 : 0, RESULT_VISIBLE);
    return 0;
}
