// Stand-ins for the list expansions of the standard-syntax subsystem. Until
// it offers them, the list forms are unrecognised: 199 with the standard
// message, and no list is made.
#include "kernel/interp/loop_neighbours.h"

#include "kernel/interp/err_msg.h"

int numlist_expand(parse_ctx *tok, const char *text, std::string *out)
{
    (void)tok;
    (void)text;
    out->clear();
    return err_report(199);
}

int syntax_varlist_expand(const char *text, bool new_names, std::string *out)
{
    (void)text;
    (void)new_names;
    out->clear();
    return err_report(199);
}
