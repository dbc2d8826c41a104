// The error command.
//
// The command takes one expression. It is parsed by the standard-syntax
// parser as the "=exp" element (an "=" token is pushed back in front of the
// rest of the line) and evaluated once; the value, rounded, is the return
// code. A few codes print a message of their own rather than the standard
// one, because the standard one is printed by the routine that detects the
// fault (file messages, out of memory) or names a thing that error cannot.
#include "kernel/programs/store/error_cmd.h"

#include <cmath>
#include <cstring>

#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"

int cmd_error(int arg)
{
    (void)arg;
    parse_ctx *ctx = &interp.parse;
    std::strcpy(ctx->token, "=");
    ctx->pushed_back = 1;
    syntax_global.exp_setting = SYNTAX_REQUIRED;
    if (syntax_parse(ctx, &syntax_global) != 0) return 197;
    double v = expr_eval_obs(&syntax_global, syntax_global.exp_expr, 1);
    return error_code_msg(v);
}

int error_code_msg(double x)
{
    constexpr double MISSING = 0x1p1023;
    if (x < MISSING) x = std::floor(x + 0.5);

    int c;
    // Written so that a NaN counts as out of range rather than reaching the
    // integer conversion.
    if (!(x < 2147483647.0 && x > -2147483647.0)) {
        c = 100000;
    } else {
        c = static_cast<int>(x);
        if (c == 0) return 0;
        if (c >= 200001 && c <= 200007) return strl_memory_error(c - 200000);
        if (static_cast<unsigned>(c) > 100000u) c = 100000;
    }

    interp.output_level = 3;
    switch (c) {
    case 950:
        disp_text("insufficient memory\n");
        return 950;
    case 601: case 602: case 603: case 608: case 609:
    case 610: case 688: case 692: case 693: case 699:
        file_error_rc(c, nullptr);
        return c;
    case 100: case 101: case 110: case 111: case 132: case 133:
        err_report(198);
        return c;
    case 106:
        err_report(109);
        return c;
    case 180:
        err_report(7196);
        return c;
    case 182:
        err_name_msg(6, nullptr);
        return c;
    case 303:
        return err_equation_not_found(nullptr);
    case 2000:
    case 2001:
        if (interp.program_by_group) {
            // A by group without observations ends the program for that
            // group only, successfully.
            interp.exit_request = 1;
            err_report(c);
            return 0;
        }
        err_report(c);
        return c;
    default:
        err_report(c);
        return c;
    }
}
