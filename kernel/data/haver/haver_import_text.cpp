// The texts behind the Haver import dialog: see haver_import_text.h.
#include "kernel/data/haver/haver_import_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/sort/dsa_rows.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/output/text/utf8_text.h"
#include "platform/fs.h"

namespace {

// Works on bytes: only A to Z change, whatever the locale, and UTF-8 sequences pass through
// untouched.
std::string lower_ascii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string trim_right(std::string s)
{
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.pop_back();
    return s;
}

// A text cell of the catalogue within its width.
std::string cell_text(const dsa_store *s, int v, uint64_t r, size_t width)
{
    // strnlen bounds the read, so a cell that fills its whole width without a closing zero is
    // still read correctly.
    const char *c = dsa_cell_at(s, v, r);
    return std::string(c, strnlen(c, width));
}

} // namespace

std::string haver_trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(a, e - a + 1);
}

int haver_dir_command(const std::string &typed, std::string *out)
{
    // Emptied first, so a refusal leaves no earlier command behind.
    out->clear();
    const std::string dir = haver_trim(typed);
    std::string quoted;
    if (dir.find_first_of("\r\n") != std::string::npos || cmd_quote_text(dir, quoted) != 0) return 198;
    *out = "set haverdir " + quoted;
    return 0;
}

std::string haver_size_text(uint64_t bytes)
{
    // The division is between integers, so the part below a whole unit is dropped and the decimals
    // are always zero: 1,536 bytes give 1.00K and 1,048,575 give 1,023.00K.
    std::string t;
    if (bytes < 1024)
        t = dfmt_number("%-20.0f", static_cast<double>(bytes), 0);
    else if (bytes < 1048576)
        t = std::string(dfmt_number("%-15.2fc", static_cast<double>(bytes / 1024), 0)) + "K";
    else
        t = std::string(dfmt_number("%-15.2fc", static_cast<double>(bytes / 1048576), 0)) + "M";
    // The left-aligned formats pad with blanks on the right, which would otherwise stand between
    // the number and a K or M.
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
}

std::string haver_dlxpar_description(const char *parfile, const std::string &name)
{
    if (!parfile || !*parfile) return {};
    // Opened without waiting: a FIFO among a database's files is passed over.
    const int fd = plat_open_regular(parfile);
    std::FILE *f = fd >= 0 ? fdopen(fd, "r") : nullptr;
    // After a successful fdopen the stream owns the descriptor and fclose closes it; when fdopen
    // fails, it must be closed here.
    if (fd >= 0 && !f) close(fd);
    if (!f) return {};
    // The backslash and the line end anchor the name on both sides: looking for abc, a line ending
    // in \ABC matches, while \XABC and \ABCD do not.
    const std::string key = "\\" + lower_ascii(name.substr(0, 80)) + "\n";
    std::string out;
    char line[300];
    while (std::fgets(line, sizeof line, f)) {
        if (lower_ascii(line).find(key) == std::string::npos) continue;
        if (std::fgets(line, sizeof line, f)) {
            if (const char *d = std::strstr(line, "DESC")) {
                // The copy starts right after the four letters of DESC, so a blank that follows
                // them is kept; trimming is done on the right only.
                out.assign(d + 4, strnlen(d + 4, 99));
                out = trim_right(out);
            }
        }
        // The first matching line decides, even when the line after it has no DESC.
        break;
    }
    std::fclose(f);
    return out;
}

std::vector<haver_db_entry> haver_list_databases(const std::string &dir, const char *parfile)
{
    namespace fs = std::filesystem;
    std::vector<haver_db_entry> out;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the loop does not start and the list is empty. An
    // error while stepping ends it with the entries found so far.
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.empty() || file[0] == '.') continue;
        // The last dot splits the name, so a.b.DAT is listed as a.b.
        const size_t dot = file.rfind('.');
        if (dot == std::string::npos || lower_ascii(file.substr(dot + 1)) != "dat") continue;
        std::error_code se;
        if (!it->is_regular_file(se)) continue;
        haver_db_entry e;
        e.name = file.substr(0, dot);
        e.bytes = static_cast<uint64_t>(it->file_size(se));
        // A failed file_size returns the largest unsigned value, so the size is set to 0 and the
        // database still appears in the list.
        if (se) e.bytes = 0;
        e.size_text = haver_size_text(e.bytes);
        e.description = haver_dlxpar_description(parfile, e.name);
        out.push_back(std::move(e));
    }
    // A directory is read in no set order. The comparison is by bytes, so capitals come before
    // small letters.
    std::sort(out.begin(), out.end(), [](const haver_db_entry &a, const haver_db_entry &b) { return a.name < b.name; });
    return out;
}

haver_series_rc haver_series_text(dsa_store *cat, int64_t maxvar, int64_t limit, std::string *out)
{
    out->clear();
    const int checked = haver_catalogue_var(cat, "Checked");
    const int file = haver_catalogue_var(cat, "File");
    const int varname = haver_catalogue_var(cat, "VarName");
    if (!checked || !file || !varname) return HAVER_SERIES_NONE;
    const int64_t n = static_cast<int64_t>(dsa_nobs(cat));
    // The groups below are runs of equal File values, so the rows must be sorted first. This
    // reorders the caller's catalogue itself.
    dsa_sort_rows(cat, n, file, true);
    constexpr size_t GROUP_LIMIT = 2400000;
    std::string group;
    int64_t in_group = 0, checked_in_group = 0, total = 0;
    // Adds one finished database to the list: nothing when none of its series is checked, the bare
    // name when all are, else the collected names. With x1 and x2 checked out of three in db,
    // group holds " (x1 x2" and the entry becomes " (x1 x2)@db".
    auto close_group = [&](const std::string &db) -> haver_series_rc {
        if (checked_in_group == 0) return HAVER_SERIES_OK;
        const std::string name = db.substr(0, 32);
        if (checked_in_group == in_group) {
            if (static_cast<int64_t>(out->size() + 1 + name.size() + 1) >= limit) return HAVER_SERIES_TOO_LONG;
            *out += " " + name;
        } else {
            // 36 covers ")@" and a name of up to 32 bytes, with two to spare.
            if (static_cast<int64_t>(out->size() + group.size() + 36) >= limit)
                return HAVER_SERIES_TOO_LONG;
            *out += group + ")@" + name;
        }
        return HAVER_SERIES_OK;
    };
    std::string db;
    for (int64_t r = 1; r <= n; ++r) {
        const std::string f = cell_text(cat, file, static_cast<uint64_t>(r), 33);
        if (r == 1 || f != db) {
            if (r > 1)
                if (haver_series_rc rc = close_group(db)) return rc;
            db = f;
            group.clear();
            in_group = checked_in_group = 0;
        }
        // Unchecked rows count too, since close_group compares this with the checked count to
        // choose the bare name.
        ++in_group;
        if (dsa_get_byte(cat, checked, static_cast<uint64_t>(r)) != 1) continue;
        // The limit counts checked series over all databases, also those that end up as a bare
        // name.
        if (++total > maxvar) return HAVER_SERIES_TOO_MANY;
        const std::string v = cell_text(cat, varname, static_cast<uint64_t>(r), 10);
        if (group.size() + v.size() + 3 >= GROUP_LIMIT) return HAVER_SERIES_TOO_LONG;
        group += (checked_in_group++ == 0 ? " (" : " ") + v;
    }
    // The loop closes a group when the next one starts, so the last group is closed here.
    if (n > 0)
        if (haver_series_rc rc = close_group(db)) return rc;
    return total == 0 ? HAVER_SERIES_NONE : HAVER_SERIES_OK;
}

std::string haver_series_unsafe_name(const dsa_store *cat)
{
    const int checked = haver_catalogue_var(cat, "Checked");
    const int file = haver_catalogue_var(cat, "File");
    const int varname = haver_catalogue_var(cat, "VarName");
    if (!checked || !file || !varname) return std::string();
    auto unsafe = [](const std::string &name) {
        // The bytes must be unsigned: as signed chars, those of a UTF-8 letter would be negative
        // and fall under the control byte test.
        for (unsigned char c : name)
            if (c <= 0x20 || c == 0x7f || std::strchr("`$\"'()@,\\", c)) return true;
        return false;
    };
    const uint64_t n = dsa_nobs(cat);
    for (uint64_t r = 1; r <= n; ++r) {
        if (dsa_get_byte(cat, checked, r) != 1) continue;
        // Cut to 32 bytes as in haver_series_text, so the check sees the name exactly as the list
        // would carry it.
        const std::string db = cell_text(cat, file, r, 33).substr(0, 32);
        if (unsafe(db)) return db;
        const std::string v = cell_text(cat, varname, r, 10);
        if (unsafe(v)) return v;
    }
    return std::string();
}

std::string haver_options_text(const haver_options &o)
{
    std::string t;
    // With start 1990q1 and end 2010q4 this gives " fin(1990q1,2010q4) ". With an end alone the
    // comma stays in front, as in " fin(,2010q4) ".
    if (!o.start.empty() || !o.end.empty()) {
        t += o.within ? " fwithin(" : " fin(";
        t += o.start.substr(0, 20);
        if (!o.end.empty()) t += "," + o.end.substr(0, 20);
        t += ") ";
    }
    if (!o.tvar.empty()) t += " tvar(" + o.tvar.substr(0, 32) + ")";
    if (!o.missing.empty()) t += " hmissing(" + o.missing.substr(0, 3) + ")";
    // These two texts bring their own leading blank, set in haver_options_accept, and are empty
    // when the option is not wanted.
    t += o.case_opt.substr(0, 16);
    t += o.agg_opt.substr(0, 19);
    return t;
}

int haver_read_date(const std::string &text_in, char *kind, double *value)
{
    const std::string text = haver_trim(text_in.substr(0, 19));
    if (text.empty()) return 0;
    // The text goes into the command's fin() or fwithin() as typed, and the
    // date parsers pass over punctuation: a quote, a macro's dollar or
    // backquote, a parenthesis or a comma there would end the option, start
    // a macro or split the range on the command line, so no date holds one.
    if (text.find_first_of("\"`$(),") != std::string::npos) return -1;
    double x;
    if (text.size() == 4) {
        *kind = 'y';
        x = date_parse_period('y', text.c_str(), "y", 0.0 / 0.0);
    } else if (text.size() <= 5) {
        return -1;
    } else {
        // At least six characters are left here, so the fifth exists. In 1990q1 it is q, which
        // gives the mask "yq"; in 15mar1990 it is r, so the text is read as day, month, year.
        const char c = text[4];
        if (c == 'q' || c == 'm' || c == 'w') {
            *kind = c;
            const char mask[3] = {'y', c, '\0'};
            x = date_parse_period(c, text.c_str(), mask, 0.0 / 0.0);
        } else {
            *kind = 'd';
            x = date_parse_datetime(text.c_str(), "DMY", 0.0 / 0.0, 'd');
        }
    }
    // x == x fails for NaN, the mark of a text that did not parse. *kind may already be set on
    // this path, so callers must look at the result first.
    if (!(x == x) || x >= 8.988465674311579e+307) return -1;
    *value = x;
    return 1;
}

haver_options_rc haver_options_accept(haver_options *o, const haver_options_form &f, int importcase)
{
    char k1 = 0, k2 = 0;
    double v1 = 0, v2 = 0;
    const int s = haver_read_date(f.start, &k1, &v1);
    if (s < 0) return HAVER_OPT_BAD_DATE;
    const int e = haver_read_date(f.end, &k2, &v2);
    if (e < 0) return HAVER_OPT_BAD_DATE;
    if (s > 0 && e > 0) {
        // Values of different kinds count different units, quarters against days for instance, so
        // their order would mean nothing.
        if (k1 != k2) return HAVER_OPT_RANGE_FREQ;
        if (v1 > v2) return HAVER_OPT_RANGE_ORDER;
    }
    // Nothing is stored until both dates have been read and compared. From here on fields are
    // stored one by one, so a later refusal leaves the earlier ones changed.
    if (s > 0) o->start = f.start.substr(0, 19);
    if (e > 0) o->end = f.end.substr(0, 19);
    o->within = f.within ? 1 : 0;
    const std::string tv = haver_trim(f.tvar);
    if (!tv.empty()) {
        // The name goes into the command line as it stands: a backquote
        // would start a macro there.
        if (name_rule_label(tv.c_str()) != NAME_OK || tv.find('`') != std::string::npos) return HAVER_OPT_TVAR;
        if (name_rule_var(tv.c_str()) == NAME_RESERVED) return HAVER_OPT_TVAR_RESERVED;
        o->tvar = tv;
    }
    const std::string mv = haver_trim(f.missing.substr(0, 3));
    if (!mv.empty()) {
        const bool number = num_text_check(mv.c_str(), nullptr) <= 1;
        // Accepts "." and ".a" to ".z" in small letters.
        const bool dot = mv == "." || (mv.size() == 2 && mv[0] == '.' && mv[1] >= 'a' && mv[1] <= 'z');
        if (!number && !dot) return HAVER_OPT_MISSING;
        o->missing = mv;
    }
    // When the chosen item equals importcase the stored option is left alone; otherwise item 1
    // asks for upper case and the others clear it.
    if (f.case_item != importcase) o->case_opt = f.case_item == 1 ? " case(upper)" : "";
    if (f.agg_item == 0) o->agg_opt = " aggmethod(force)";
    else if (f.agg_item == 1) o->agg_opt = " aggmethod(relaxed)";
    return HAVER_OPT_OK;
}
