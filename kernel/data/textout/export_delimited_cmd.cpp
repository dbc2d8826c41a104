// _export_delimited: numbers at full precision (or in their display formats
// with datafmt), dates as dates, strings quoted only where the line would
// otherwise be misread.
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/textout/delim_rows.h"
#include "kernel/data/textout/textout_cmds.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// The display format's text-output form for dates and times, else the
// widest general format of the storage type.
void export_format(const char *display, storage_type t, char *out)
{
    if (fmt_is_date(display)) {
        fmt_widen(out, display);
        return;
    }
    const char *f = t == ST_DOUBLE || t == ST_OLD_DOUBLE ? "%18.17g"
                    : t == ST_FLOAT || t == ST_OLD_FLOAT ? "%18.8g"
                                                         : "%18.0g";
    std::snprintf(out, FMT_TEXT_MAX + 1, "%s", f);
}

void data_format(const char *display, storage_type, char *out) { fmt_widen(out, display); }

}  // namespace

int cmd_export_delimited(int)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = textout_parse(false)) return rc;

    parse_ctx tok{};
    const bool label = opt_switch(&tok, sc, "label", 1, 1) != 0;
    const bool comma = opt_switch(&tok, sc, "comma", 1, 0) != 0;
    const bool tab = opt_switch(&tok, sc, "tab", 1, 0) != 0;
    const int delim = textout_delimiter_option(&tok, sc);
    const bool names = opt_switch(&tok, sc, "names", 1, 1) != 0;
    // quote and noquote are two options; both may be given, and quote wins.
    const int q1 = opt_switch(&tok, sc, "quote", 1, -1);
    const int q2 = q1 < 0 ? -1 : opt_switch(&tok, sc, "quote", 1, -1);
    const bool quote = q1 == 1 || q2 == 1, noquote = q1 == 0 || q2 == 0;
    const bool replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
    const bool datafmt = opt_switch(&tok, sc, "datafmt", 7, 0) != 0;
    const bool excel = opt_switch(&tok, sc, "exceldquotes", 6, 1) != 0;
    const char *conflict = comma && delim ? "both comma and delimiter() not allowed\n"
                           : tab && delim ? "both tab and delimiter() not allowed\n"
                           : tab && comma ? "both tab and comma not allowed\n"
                                          : nullptr;
    if (conflict) {
        err_print(conflict);
        return 198;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    delim_layout lay;
    lay.delim = delim ? static_cast<char>(delim) : tab ? '\t' : ',';
    lay.quote = quote ? DELIM_QUOTE_ALWAYS : noquote ? DELIM_QUOTE_NEVER : DELIM_QUOTE_NEEDED;
    lay.double_quotes = excel;
    lay.label_max = 32000;
    return delim_write_file(sc, &lay, label, names, replace, "csv", datafmt ? data_format : export_format);
}
