// Argument readers and coordinate maps of the gdi subcommands.
#include "kernel/graphics/gdi/gdi_args.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/kmcl/kmcl_chars.h"

// Reads the arguments of the gdi subcommands from the command line, one token at a time, through
// the position kept in parse_ctx. The number readers return 198 without a message and leave the
// report to their caller, while the end-of-line test issues its own. The two syntax parses work on
// the shared syntax_global, so they set what they allow before each call. The remaining functions
// test device points and values or take the rest of the line as text.
const char GDI_SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

int gdi_number(parse_ctx *pc, double *out)
{
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    if (*t == '\0') return 198;
    if (num_text_to_double_opt(t, out, true)) return 198;
    return 0;
}

int gdi_numbers(parse_ctx *pc, double *out, int count)
{
    // On a failure the numbers before the bad one are already stored in out.
    for (int i = 0; i < count; ++i)
        if (gdi_number(pc, &out[i])) return 198;
    return 0;
}

int gdi_int(parse_ctx *pc, int *out)
{
    const char *t = tok_next(pc, GDI_SEP_NUMBER);
    // The form is checked before the conversion, because strtoll would quietly read "12x" as 12.
    if (*t == '\0' || int_text_check(t) != 0) return 198;
    *out = gdi_int_value(t);
    return 0;
}

int gdi_int_value(const char *text)
{
    // strtoll itself stops at the ends of long long, so longer digit strings are held too:
    // 3000000000 gives 2147483647.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int gdi_end_of_line(parse_ctx *pc)
{
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (*t == '\0') return 0;
    return err_msg_arg(t, 25, 101);
}

int gdi_parse_nothing(parse_ctx *pc)
{
    // The record is shared by other parses, so each setting is stated anew rather than relied on.
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    return syntax_parse(pc, sc);
}

int gdi_eq_exp(parse_ctx *pc, double *out)
{
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '=') return 198;
    // Only the first character was looked at; the token is handed back so that syntax_parse meets
    // the "=" itself.
    pc->pushed_back = 1;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->tsops_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_REQUIRED;
    const int rc = syntax_parse(pc, sc);
    // Withdrawn before the return code is tested, so that a failed parse does not leave an
    // expression required in the shared record.
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    if (rc) return rc;
    return expr_stop_error(expr_eval_obs_rc(sc, sc->exp_expr, 1, out));
}

bool gdi_points_fit(const int32_t *pts, int count)
{
    for (int i = 0; i < count; ++i)
        if (!gr_curve_point_ok(pts[i])) return false;
    return true;
}

// Relies on missing values lying at or above MATH_MISSING, greater than all ordinary numbers. No
// values give false.
bool gdi_any_missing(const double *v, int count)
{
    for (int i = 0; i < count; ++i)
        if (v[i] >= MATH_MISSING) return true;
    return false;
}

std::string gdi_text_rest(parse_ctx *pc)
{
    const char *p = pc->position;
    if (!p || *p == '\0') return "";
    // Just one character is skipped, so further blanks belong to the text: after two blanks, "abc"
    // keeps one in front.
    ++p;   // the one character after the last token
    std::string raw(p);
    if (raw.size() > static_cast<size_t>(XLIT_MAX)) raw.resize(static_cast<size_t>(XLIT_MAX));
    // The whole line is consumed even when the text was cut to the limit, so nothing of it is read
    // as a later token.
    pc->position += std::strlen(pc->position);
    std::vector<char> out(static_cast<size_t>(XLIT_MAX) + 1, '\0');
    xlit_to_cp1252(out.data(), raw.c_str());
    std::string s(out.data());
    if (s.size() > static_cast<size_t>(XLIT_MAX)) s.resize(static_cast<size_t>(XLIT_MAX));
    return s;
}
