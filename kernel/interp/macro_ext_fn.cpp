#include "kernel/interp/macro_ext_fn.h"

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/parse_ctx.h"

// The function table is not part of this build yet: every function word is
// one that no row accepts, which prints "<word> not allowed" and gives 101.
int mac_ext_fn(char *out)
{
    out[0] = '\0';
    char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    return err_msg_arg(word, 25, 101);
}
