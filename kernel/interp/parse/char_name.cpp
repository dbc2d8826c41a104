// Reading a characteristic's name: see the header.
#include "kernel/interp/parse/char_name.h"

#include <cstring>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/parse/varlist_parse.h"

// Takes the owner first and then the bracketed name, one token at a time, and stops at the first
// token that does not fit. Each output is filled as soon as its own part is accepted, so a nonzero
// return can leave the owner, or both outputs, already written.
int char_parse_name(parse_ctx *pc, char *owner_out, char *name_out, int owner_optional, int name_optional)
{
    owner_out[0] = name_out[0] = '\0';
    const char *tok = tok_next(pc, MACFN_SEP_NOTILDE);
    if (tok[0] == '\0') return owner_optional ? 0 : err_report(198);
    if (std::strcmp(tok, "_dta") == 0) {
        std::strcpy(owner_out, "_dta");
    } else {
        if (tok[0] == '"') return err_report(198);
        int v = varname_lookup_wild(tok);
        // A negative result is a return code with its sign flipped. Otherwise v counts from 1, so
        // variable 3 has its name in slot 2.
        if (v < 0) return -v;
        char_copy_name(owner_out, dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
    }
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "[") != 0) return err_report(198);
    tok = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(tok, "]") == 0) return name_optional ? 0 : err_report(198);
    if (tok[0] == '\0' || tok[0] == '"') return err_report(198);
    if (int rc = name_check(tok, true)) return rc;
    char_copy_name(name_out, tok);
    if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), "]") != 0) return err_report(198);
    return 0;
}
