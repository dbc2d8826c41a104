// Driver diagnostics, the dialog option, the boxed row listing and the
// output helpers of the odbc commands.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/odbc/odbc_diag.h"

#include <cstring>

#include "kernel/data/odbc/odbc_info.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"

namespace {

// LEVEL_RESULT is the style of names and wrapped values in the box, and LEVEL_TEXT that of
// borders, row numbers and messages.
constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr int64_t LISTING_COLUMNS = 2045;  // the widest value a listing shows

}  // namespace

// ---- output -----------------------------------------------------------------------------------

void odbc_text(const std::string &text) { disp_text_at(LEVEL_TEXT, text); }

void odbc_kmcl(const std::string &kmcl) { disp_kmcl_at(LEVEL_TEXT, kmcl); }

void odbc_error(const std::string &text) { err_print(text); }

int64_t odbc_width(const std::string &text, bool ansi)
{
    // In ANSI mode one byte is one column. Otherwise bytes and columns can differ: an accented
    // letter of two UTF-8 bytes takes one column.
    if (ansi) return static_cast<int64_t>(text.size());
    return ustr_display_width(text.data(), static_cast<int64_t>(text.size()), 0);
}

std::string odbc_pad(int64_t width, int64_t col)
{
    // The comparison guards the subtraction, since a negative difference cast to size_t would ask
    // for an enormous string.
    return width < col ? std::string(static_cast<size_t>(col - width), ' ') : std::string();
}

std::string odbc_link(const std::string &before, const std::string &value, const std::string &after,
                      const std::string &text)
{
    std::string quoted;
    // The character test runs first, so cmd_quote_text sees only values without those characters.
    // It fills quoted, and a nonzero return also falls back to the plain escaped text.
    if (value.find_first_of("\"{}:\r\n") != std::string::npos || cmd_quote_text(value, quoted) != 0)
        return kmcl_escape(text);
    return "{korva " + before + quoted + after + ":" + kmcl_escape(text) + "}";
}

// ---- diagnostics ------------------------------------------------------------------------------

void odbc_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle)
{
    // Clearing comes first, or it would wipe the r(sqlerror) and legacy slot that are set just
    // below.
    result_clear_all();
    // Read as a signed 16-bit number, so that SQL_ERROR comes out as -1.
    const double rc = static_cast<int16_t>(odbc_sess.last_rc);
    legacy_result_set(1, rc);
    ret_set_scalar("sqlerror", rc, RESULT_VISIBLE);
    err_print_kmcl("{p}The ODBC driver reported the following diagnostics{p_end}");
    std::string last;
    // ODBC numbers diagnostic records from 1. The loop normally ends at the first record the
    // driver does not have, and the test on n stops it should the 16-bit counter wrap to a
    // negative number.
    for (SQLSMALLINT n = 1; n > 0; ++n) {
        SQLCHAR state[6] = {};
        SQLCHAR message[5299] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLRETURN r = odbc_sess.api.SQLGetDiagRec(handle_type, handle, n, state, &native, message,
                                                  sizeof message, &len);
        if (!odbc_ok(r)) break;
        // Both buffers are terminated here whatever the driver wrote, because they are read as C
        // strings next.
        state[5] = 0;
        message[sizeof message - 1] = 0;
        last = reinterpret_cast<char *>(message);
        // Driver messages are text: their braces must not become directives.
        err_print_kmcl("{p}" + kmcl_escape(last) + "{p_end}\n");
        err_print_kmcl("{p}SQLSTATE=" + kmcl_escape(reinterpret_cast<char *>(state)) + "{p_end}\n");
        if (r != SQL_SUCCESS) break;
    }
    // With several records the last message wins, and with none the stored message becomes empty.
    odbc_info_set_message(last);
}

// ---- user(), password(), dialog() ---------------------------------------------------------------

int odbc_dialog_option(parse_ctx *tok, syntax_ctx *sx, odbc_conn_params *p)
{
    // One buffer serves the three options in turn, so each value is copied out before the next
    // option is read.
    char buf[ODBC_AUTH_MAX + 1];
    p->user.clear();
    p->password.clear();
    if (!opt_string_arg(tok, sx, "user", 1, buf, sizeof buf, 1)) return 9710;
    p->user = buf;
    if (!opt_string_arg(tok, sx, "password", 1, buf, sizeof buf, 1)) return 9710;
    p->password = buf;
    // Clears the password from the stack buffer. explicit_bzero is used because a compiler may
    // drop a plain memset whose result is not read. The copy in p->password stays for the
    // connection.
    explicit_bzero(buf, sizeof buf);
    if (!opt_string_arg(tok, sx, "dialog", 1, buf, sizeof buf, 1)) return 9710;
    const std::string word = buf;
    // An empty word counts as noprompt. The words are compared exactly, so "Prompt" is refused
    // with 198.
    if (word.empty() || word == "noprompt") {
        p->completion = SQL_DRIVER_NOPROMPT;
    } else if (word == "prompt") {
        p->completion = SQL_DRIVER_PROMPT;
    } else if (word == "required") {
        p->completion = SQL_DRIVER_COMPLETE_REQUIRED;
    } else if (word == "complete") {
        p->completion = SQL_DRIVER_COMPLETE;
    } else {
        odbc_error("dialog() invalid, please choose from\n");
        odbc_error("noprompt, prompt, required, complete\n");
        return 198;
    }
    return 0;
}

// ---- the boxed listing ------------------------------------------------------------------------

namespace {

// The text a record's value shows: NULL, nothing, or the value laid out in
// at most 2,045 columns.
std::string shown_value(const odbc_column_buffer &r, bool ansi)
{
    // SQL_NULL_DATA is a negative indicator, so it must be tested before the indicator is used as
    // a length.
    if (r.indicator == SQL_NULL_DATA) return "NULL";
    if (r.indicator == 0) return std::string();
    // The SQL types are listed beside the C type because the listing in odbc_exec.cpp creates its
    // records with the SQL type, and changes that only for wide binding.
    const bool binary = r.c_type == SQL_C_BINARY || r.c_type == SQL_BINARY || r.c_type == SQL_VARBINARY ||
                        r.c_type == SQL_LONGVARBINARY;
    const bool wide = !ansi && (r.c_type == SQL_C_WCHAR || r.c_type == SQL_WVARCHAR);
    // A value the driver cut to the buffer keeps its cut length.
    size_t have = r.data.size();
    // A negative indicator that is not SQL_NULL_DATA, such as SQL_NO_TOTAL, gives no usable
    // length, so the whole buffer is taken. The uses below limit n to the buffer, because the
    // indicator may report the full length of a cut value.
    size_t n = r.indicator > 0 ? static_cast<size_t>(r.indicator) : have;
    std::string bytes;
    if (wide) {
        // The indicator counts bytes, so it is halved: an indicator of 10 over a buffer of 8 bytes
        // gives 4 units.
        size_t units = std::min(n, have) / 2;
        // The extra zero unit terminates the copy, since odbc_from_wide gets -1 instead of a
        // length.
        std::vector<SQLWCHAR> w(units + 1, 0);
        std::memcpy(w.data(), r.data.data(), units * 2);
        bytes = odbc_from_wide(w.data(), -1);
    } else if (binary) {
        bytes.assign(r.data.data(), std::min(n, have));
    } else {
        bytes = odbc_buffer_text(r.data.data(), std::min(n, have));
    }
    const int type = binary ? STRVAL_BINARY : STRVAL_TEXT;
    // A text value counts its terminating zero in the length, a binary value does not.
    strval v = strval_make(-1, type, static_cast<int64_t>(bytes.size()) + (binary ? 0 : 1), bytes.data());
    if (!v) return "MEMORY ERROR";
    strval fitted = nullptr;
    std::string out;
    if (strval_fit_width(&fitted, v, LISTING_COLUMNS, 0) != 0) {
        out = "MEMORY ERROR";
    } else {
        out.assign(strval_data(fitted), static_cast<size_t>(strval_length(fitted)));
    }
    strval_free(-1, fitted);
    strval_free(-1, v);
    return out;
}

// Draws one line of the box, or several. Text with one column per byte is wrapped over as many
// lines as it needs, while text with wider or multi-byte characters is cut to a single line. The
// last line feed is left to odbc_show_table.
void show_row(const odbc_column_buffer &r, int w, int prefix, bool ansi)
{
    const std::string lead(static_cast<size_t>(prefix), ' ');
    odbc_kmcl(lead + "{c |}");
    disp_text_at(LEVEL_RESULT, r.name + odbc_pad(odbc_width(r.name, ansi), w));
    // With a line size of 80, a prefix of 7 and a name width of 10, the value gets 80 - 14 - 10 -
    // 4 = 52 columns.
    int64_t area = static_cast<int64_t>(interp.linesize) - 2 * prefix - w - 4;
    if (area < 0) area = 2;
    const std::string text = shown_value(r, ansi);
    odbc_kmcl("{c |} ");
    const int64_t width = odbc_width(text, false);
    // When width equals the byte count, the text can be cut at any byte without splitting a
    // character.
    if (ansi || width == static_cast<int64_t>(text.size())) {
        size_t at = 0;
        // With an area of 52, a text of 120 bytes is shown as 52, 52 and 16, and the last piece is
        // padded back to 52.
        while (static_cast<int64_t>(text.size() - at) > area) {
            disp_text_at(LEVEL_RESULT, text.substr(at, static_cast<size_t>(area)));
            // Closes the current line and opens the next with a blank name cell, so that the
            // borders stay aligned.
            odbc_kmcl(" {c |}\n" + lead + "{c |}" + std::string(static_cast<size_t>(w), ' ') + "{c |} ");
            at += static_cast<size_t>(area);
        }
        const std::string rest = text.substr(at);
        disp_text_at(LEVEL_RESULT, rest + odbc_pad(static_cast<int64_t>(rest.size()), area));
    } else {
        std::string kept = text;
        if (width > area) {
            // The cut is asked for in columns and returned in bytes, here for two columns less
            // than the area. The padding below then fills the cell to its full width.
            int64_t n = ustr_bytes_for_columns(text.data(), static_cast<int64_t>(text.size()), area - 2, 0);
            kept = n > 0 ? text.substr(0, static_cast<size_t>(n)) : std::string();
        }
        odbc_text(kept + odbc_pad(odbc_width(kept, false), area));
    }
    odbc_kmcl(" {c |}");
}

}  // namespace

void odbc_show_table(const std::vector<odbc_record_ptr> &table, int64_t *row_count, int name_width,
                     int n_columns)
{
    const bool ansi = odbc_sess.ansi;
    // Advanced before it is printed, so a caller that starts at 0 gets a first box numbered 1.
    ++*row_count;
    char label[40];
    int_text_rjust(label, 5, *row_count);
    const std::string row_label = std::string(label) + ". ";
    // Taken from the finished label, so the lines below the first are indented by exactly what the
    // row number occupies.
    const int prefix = static_cast<int>(row_label.size());
    odbc_text(row_label);
    const std::string dashes = [&] {
        std::string d;
        for (int i = 0; i < name_width; ++i) d += "{c -}";
        return d;
    }();
    // This is the value area of show_row plus 2, for the blank on either side of the value: 54
    // where the area is 52.
    const long long line = static_cast<long long>(interp.linesize) - 2 * prefix - name_width - 2;
    odbc_kmcl("{c TLC}" + dashes + "{c TT}{hline " + std::to_string(line) + "}{c TRC}\n");
    // Stops at the table's end even if n_columns is larger, and starts at 1 because entry 0 is
    // unused.
    for (int k = 1; k <= n_columns && k < static_cast<int>(table.size()); ++k) {
        if (!table[static_cast<size_t>(k)]) continue;
        show_row(*table[static_cast<size_t>(k)], name_width, prefix, ansi);
        odbc_kmcl("\n");
    }
    odbc_kmcl(std::string(static_cast<size_t>(prefix), ' ') + "{c BLC}" + dashes + "{c BT}{hline " +
              std::to_string(line) + "}{c BRC}\n");
}
