// The haver command and haver describe: binding the library, choosing the
// subcommand, and the listing of a database's series (a table, or one
// block per series with detail).
#include "kernel/data/haver/haver_cmd.h"

#include <cstring>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/haver/haver_dlx.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs the haver command from the typed line to the printed listing. cmd_haver binds the library,
// reads the subcommand word and hands the rest of the line to the use or describe handler.
// Describe takes the names and database from haver_read_names, then the options, opens the
// database, and asks for one series record after another, each request carrying the name before
// it. The steps share the parse position in interp.parse, so they must read the line in that
// order. Once the database is open, every way out of the listing closes it.
constexpr uint8_t LV_RESULT = 0, LV_TEXT = 1;
constexpr int MSG_NOT_ALLOWED = 25;  // "%s not allowed"

std::string fmt_int(int32_t x) { return std::to_string(x); }

// A cell cut to its limit (limit - 2 bytes and ".."), padded to its width.
std::string cell(const std::string &text, size_t limit, size_t width)
{
    // Lengths are bytes. With limit 9 and width 13, the name ABCDEFGHIJKL becomes "ABCDEFG.."
    // followed by four blanks. The limit must be at least 2, or the subtraction wraps.
    std::string s = text.size() > limit ? text.substr(0, limit - 2) + ".." : text;
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

void describe_row(const std::string c[6], bool header)
{
    static const size_t limits[6] = {9, 15, 19, 10, 5, 6};
    // Each width but the last exceeds its limit by at least 2, so a full cell still leaves a gap
    // before the next column. The widths add up to 73, and the last cell of at most 6 brings the
    // row to the 79 columns of the rules.
    static const size_t widths[6] = {13, 18, 22, 13, 7, 0};
    if (header) {
        haver_txt(cell(c[0], limits[0], widths[0]));
    } else {
        // The name is cut before it is escaped, so escape sequences count neither towards the
        // limit nor towards the padding. Width 0 leaves the padding to the plain text written
        // after the closing brace.
        const std::string first = cell(c[0], limits[0], 0);
        haver_kmcl("{result:" + kmcl_escape(first) + "}");
        if (first.size() < widths[0]) haver_txt(std::string(widths[0] - first.size(), ' '));
    }
    for (int i = 1; i < 6; ++i) haver_txt(cell(c[i], limits[i], widths[i]));
}

std::string period_date(int32_t period, int32_t code)
{
    // Four bytes hold a format such as %tq and its NUL, which is what haver_freq_format copies.
    char fmt[4];
    haver_freq_format(fmt, code);
    return haver_format_date(haver_date_value(period, code), fmt);
}

std::string freq_name(int32_t code)
{
    char buf[40];
    haver_freq_name(code, buf, 33);
    return buf;
}

// A left pair padded to column 40, or a right pair, label then value.
void pair(const char *label, const std::string &value, bool left)
{
    haver_txt(label);
    haver_res(value);
    // For Frequency with the value Monthly, the label takes 19 bytes and the value 7, so 14 blanks
    // bring the right pair to column 40.
    const size_t used = std::strlen(label) + value.size();
    if (left && used < 40) haver_txt(std::string(40 - used, ' '));
    if (!left) haver_txt("\n");
}

void describe_detail(const haver_series_info &r)
{
    const int32_t freq = hsi_int(r, HSI_FREQ);
    const std::string name = hsi_text(r, HSI_NAME, 12);
    std::string desc = hsi_text(r, HSI_DESC, 82);
    // The cut to 65 bytes and two dots also protects the padding below: 67 minus the size would
    // wrap to a huge count for a longer text. With the name padded to 12, the heading fills 79
    // columns.
    if (desc.size() > 67) desc = desc.substr(0, 65) + "..";
    haver_kmcl("{hline 79}\n");
    haver_res(name + (name.size() < 12 ? std::string(12 - name.size(), ' ') : std::string()));
    haver_res(std::string(67 - desc.size(), ' ') + desc);
    haver_txt("\n");
    haver_kmcl("{hline 79}\n");
    std::string stamp;
    int32_t tm[9] = {};
    // A stamp the library cannot convert is shown as its raw number, so the field is still filled.
    if (haver_binding.convert_modified_date(hsi_int(r, HSI_STAMP), tm) == 0)
        stamp = haver_mod_date_text(tm);
    else
        stamp = fmt_int(hsi_int(r, HSI_STAMP));
    pair("        Frequency: ", freq_name(freq), true);
    pair("Time span: ", period_date(hsi_int(r, HSI_FIRST), freq) + " - " + period_date(hsi_int(r, HSI_LAST), freq),
         false);
    pair("        Group: ", hsi_text(r, HSI_GROUP, 4), true);
    pair("Number of Observations: ", fmt_int(hsi_int(r, HSI_NOBS)), false);
    pair("        Source: ", hsi_text(r, HSI_SOURCE, 6), true);
    pair("Date Modified: ", stamp, false);
    pair("        Agg Type: ", fmt_int(hsi_int(r, HSI_AGGTYPE)), true);
    pair("Decimal Precision: ", fmt_int(hsi_int(r, HSI_DECIMALS)), false);
    pair("        Difference Type: ", fmt_int(hsi_int(r, HSI_DIFTYPE)), true);
    pair("Magnitude: ", fmt_int(hsi_int(r, HSI_MAGNITUDE)), false);
    // This pair has no partner, so it is written as a right pair to get the line end.
    pair("        Data Type: ", hsi_text(r, HSI_DATATYPE, 8), false);
}

bool listed(const std::vector<std::string> &names, const std::string &name)
{
    // An empty list selects every series, which covers a line with "using" but no names before it.
    // Otherwise the match is exact, including case.
    if (names.empty()) return true;
    for (const std::string &n : names)
        if (n == name) return true;
    return false;
}

// The link of the title: haver use of the same series and database; empty
// when the path is one the command quoting cannot carry, which then gets no
// link rather than one that would type it bare.
std::string use_link(const std::string &db, const std::vector<std::string> &names, bool names_given)
{
    // Names A and B give "haver use A B using", then the quoted path and ", clear"; without
    // "using" on the original line the path follows "use" directly.
    std::string cmd = "haver use ";
    if (names_given) {
        for (const std::string &n : names) cmd += n + " ";
        cmd += "using ";
    }
    // A click types the command: the path goes through the command quoting,
    // so that a $ or a backquote in it does not start a macro reference.
    std::string quoted;
    if (db.find('"') != std::string::npos || cmd_quote_text(db, quoted) != 0) return std::string();
    cmd += quoted + ", clear";
    return cmd;
}

int describe_run(const std::string &db, const std::vector<std::string> &names, bool names_given)
{
    // Options are checked before the database is opened, so an option error can return without a
    // close.
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool detail = opt_switch(&tok, &syntax_global, "detail", 3, 0) == 1;
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;

    const haver_binding_state &b = haver_binding;
    if (b.open_db(db.c_str()) != 0) {
        haver_not_found(db);
        return 601;
    }
    haver_txt("\n");
    if (!detail) {
        const std::string link = use_link(db, names, names_given);
        haver_kmcl("Dataset:      {result:" + kmcl_escape(db) + "}" +
                   (link.empty() ? std::string() : " ({korva `\"" + link + "\"':use})") + "\n");
        haver_kmcl("{hline 79}\n");
        const std::string head[6] = {"Variable", "Description", "Time span", "Format", "Group", "Source"};
        describe_row(head, true);
        haver_txt("\n");
        haver_kmcl("{hline 79}\n");
    }
    std::string previous;
    haver_series_info rec{};
    // The empty first name starts the walk at the first series. Any nonzero return ends it and
    // counts as the end of the list.
    while (b.get_next_var(nullptr, previous.c_str(), &rec) == 0) {
        // The table polls too: Break is taken into the flag only by a poll.
        win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) {
            haver_close_db();
            return 1;
        }
        // This must come before the filter: if a skipped series did not become the previous name,
        // the next call would ask for the same series again and the loop would not end.
        previous = hsi_text(rec, HSI_NAME, 12);
        if (names_given && !listed(names, previous)) continue;
        if (detail) {
            describe_detail(rec);
            haver_txt("\n");
            continue;
        }
        const int32_t freq = hsi_int(rec, HSI_FREQ);
        std::string span = period_date(hsi_int(rec, HSI_FIRST), freq) + "-" + period_date(hsi_int(rec, HSI_LAST), freq);
        if (span.size() > 99) span.resize(99);
        const std::string row[6] = {previous, hsi_text(rec, HSI_DESC, 82), span, freq_name(freq),
                                    hsi_text(rec, HSI_GROUP, 4), hsi_text(rec, HSI_SOURCE, 6)};
        describe_row(row, false);
        haver_txt("\n");
    }
    if (!detail) haver_kmcl("{hline 79}\n");
    haver_close_db();
    return 0;
}

}  // namespace

void haver_res(const std::string &text) { disp_text_at(LV_RESULT, text); }
void haver_txt(const std::string &text) { disp_text_at(LV_TEXT, text); }
void haver_kmcl(const std::string &kmcl) { disp_kmcl_at(LV_TEXT, kmcl); }

void haver_not_found(const std::string &database)
{
    file_error_msg(database.c_str(), "not found");
    disp_set_style();
}

void haver_close_db()
{
    if (haver_binding.close_db() != 0) err_print("bad connection close");
}

int haver_read_names(parse_ctx *pc, std::vector<std::string> *names, bool *using_given, std::string *database)
{
    // Look ahead, up to the first comma, for the word using.
    parse_ctx saved = *pc;
    bool found = false;
    for (;;) {
        const char *t = tok_next(pc, SYNTAX_SEP_STD);
        if (!*t || std::strcmp(t, ",") == 0) break;
        if (std::strcmp(t, "using") == 0) {
            found = true;
            break;
        }
    }
    *pc = saved;
    *using_given = found;
    if (found) {
        // The loop needs no test for the end of the line: it starts where the look-ahead did,
        // which has already met "using".
        for (;;) {
            const char *t = tok_next(pc, SYNTAX_SEP_STD);
            if (std::strcmp(t, "using") == 0) break;
            if (names->size() < HAVER_NAMES_MAX) names->push_back(t);
        }
    }
    std::vector<char> buf(PARSE_STRING_MAX + 8);
    if (tok_next_string(pc, buf.data()) != 0) return err_report(198);
    *database = std::string(buf.data()).substr(0, PARSE_STRING_MAX);
    return 0;
}

int haver_describe_cmd()
{
    std::vector<std::string> names;
    bool using_given = false;
    std::string db;
    if (int rc = haver_read_names(&interp.parse, &names, &using_given, &db)) return rc;
    return describe_run(db, names, using_given);
}

int cmd_haver(int)
{
    // Binding comes first because both subcommands call through the bound pointers. A library that
    // cannot be bound therefore ends the command before its subcommand is even read.
    if (int rc = haver_bind_command()) return rc;
    const std::string word = tok_next(&interp.parse, SYNTAX_SEP_STD);
    if (word.empty()) return err_report(198);
    // The mode is set on every command because haver_dll_load sets it to 1 on the same shared
    // binding.
    haver_binding.set_merge_data(0);
    if (word == "use") return haver_use_cmd();
    // Any leading part of "describe" from three letters up is accepted: "des" matches, "de" does
    // not.
    if (word.size() >= 3 && word.size() <= 8 && std::strncmp(word.c_str(), "describe", word.size()) == 0)
        return haver_describe_cmd();
    return err_msg_arg(word.c_str(), MSG_NOT_ALLOWED, 101);
}
