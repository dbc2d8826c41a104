// outsheet: the variables' display formats, strings and labels in double
// quotes, a tab between fields unless another delimiter is asked for.
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/data/textout/delim_rows.h"
#include "kernel/data/textout/textout_cmds.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Numbers in the display format's text-output form.
void sheet_format(const char *display, storage_type, char *out) { fmt_widen(out, display); }

}  // namespace

// The option's argument is read raw, and text_delimiter_char then reduces it to one character
// code.
int textout_delimiter_option(parse_ctx *tok, syntax_ctx *sc)
{
    char raw[PARSE_TOKEN_SIZE] = {};
    // Cleared first so that a match left by an earlier option lookup is not taken for this one.
    interp.opt_last_matched = 0;
    opt_string_arg_raw(tok, sc, "delimiter", 5, raw, sizeof raw);
    return interp.opt_last_matched > 0 ? text_delimiter_char(raw) : 0;
}

int cmd_outsheet(int)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = textout_parse(false)) return rc;

    parse_ctx tok{};
    const bool label = opt_switch(&tok, sc, "label", 1, 1) != 0;
    const bool comma = opt_switch(&tok, sc, "comma", 1, 0) != 0;
    const int delim = textout_delimiter_option(&tok, sc);
    const bool names = opt_switch(&tok, sc, "names", 1, 1) != 0;
    const bool quote = opt_switch(&tok, sc, "quote", 1, 1) != 0;
    const bool replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
    // A delimiter() that is not one character gives 0, so it does not conflict with comma.
    if (comma && delim) {
        err_print("both comma and delimiter() not allowed\n");
        return 198;
    }
    // Comes after all the lookups, so that only options none of them took are reported.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    delim_layout lay;
    lay.delim = delim ? static_cast<char>(delim) : comma ? ',' : '\t';
    lay.quote = quote ? DELIM_QUOTE_ALWAYS : DELIM_QUOTE_NEVER;
    lay.double_quotes = false;
    // Sends put_string down its first branch, where embedded quotes are written as they are and
    // double_quotes is not consulted.
    lay.sheet = true;
    // With a limit set, put_line also ends a binary strL at its first NUL.
    lay.strl_max = ST_STR_MAX;
    lay.label_max = interp.version < 1300 ? 245 : 2047;
    return delim_write_file(sc, &lay, label, names, replace, "out", sheet_format);
}
