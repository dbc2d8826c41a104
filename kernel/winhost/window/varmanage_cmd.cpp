// varmanage: the kernel's side of the Variables Manager. The command takes
// nothing after its word; anything there is refused by the standard-syntax
// parser with its own message. A host with the window opens it (or brings
// the open one to the front) through its app_link hook; a host without one
// answers 111, as the desktop does when the window cannot be created, and
// says nothing of its own.
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"

int cmd_varmanage(int)
{
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc)) return rc;
    if (app_link.varmanage) return app_link.varmanage();
    return 111;
}
