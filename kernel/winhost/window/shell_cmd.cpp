// shell and "!": the command line through the shell.
#include "kernel/winhost/commands.h"

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"

int cmd_shell(int arg)
{
    (void)arg;
    // "shell !cmd" drops the "!"; any other first word belongs to the
    // command that the shell runs.
    parse_ctx *pc = &interp.parse;
    parse_save before;
    parse_ctx_save(pc, &before);
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(t, "!") != 0)
        parse_ctx_restore(pc, &before);
    return cmd_winexec(1);
}
