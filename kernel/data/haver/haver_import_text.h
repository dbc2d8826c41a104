// The texts behind the Haver import dialog: the databases of a folder with
// their sizes and descriptions, the series list that OK builds from the
// catalogue's checked series, and the options part of `import haver` with
// the checks of the options dialog. The dialog itself (ui/) shows them and
// types the lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct dsa_store;

// One database of a folder: the file name without its last extension, its
// size in bytes and as the grid shows it, and its description from the
// vendor's parameter file (empty when there is none).
struct haver_db_entry {
    std::string name;
    uint64_t bytes = 0;
    std::string size_text;
    std::string description;
};
// The databases of dir: entries whose last extension is DAT in any case,
// names beginning with "." skipped, in name order. parfile (may be null) is
// the vendor's parameter file of the descriptions.
std::vector<haver_db_entry> haver_list_databases(const std::string &dir, const char *parfile);
// 1023, 1.00K, 1,023.00K, 4.00M: bytes below 1 KiB whole, else whole KiB or
// MiB with two decimals and thousands separators.
std::string haver_size_text(uint64_t bytes);
// The description of a database in the parameter file: the line after the
// one ending in a backslash and the name (without regard to case), from
// after its DESC, at most 99 bytes, trailing blanks removed; empty when the
// file cannot be read or holds none.
std::string haver_dlxpar_description(const char *parfile, const std::string &name);

// OK's series list from the catalogue (sorted by File here): a database
// whose every series is checked as its bare name, else (a b)@db; every
// entry after a blank.
enum haver_series_rc : int {
    HAVER_SERIES_OK = 0,
    HAVER_SERIES_NONE = 1,       // no series checked
    HAVER_SERIES_TOO_MANY = 2,   // more checked series than maxvar
    HAVER_SERIES_TOO_LONG = 3,   // the list would not fit the limit
};
haver_series_rc haver_series_text(dsa_store *cat, int64_t maxvar, int64_t limit, std::string *out);

// The option values the options dialog edits and the import dialog keeps
// while it is open.
struct haver_options {
    std::string start, end;   // as typed, at most 19 bytes each
    int within = 0;
    std::string tvar;         // a name, or empty
    std::string missing;      // a number, ".", ".a" to ".z", or empty
    std::string case_opt;     // " case(upper)" or empty
    std::string agg_opt;      // " aggmethod(force)", " aggmethod(relaxed)" or empty
};
// The option part of the command ( fin(1990q1,2010q4)  tvar(t) ...).
std::string haver_options_text(const haver_options &o);

// A date of the options dialog: 0 empty, 1 read (its kind y, q, m, w or d
// and its value), -1 invalid. 4 characters a year; 5 or fewer otherwise
// invalid; else by the fifth character q, m, w, or a day date.
int haver_read_date(const std::string &text, char *kind, double *value);

// What the options dialog's OK found; the values of the steps before a
// failure stay stored.
enum haver_options_rc : int {
    HAVER_OPT_OK = 0,
    HAVER_OPT_BAD_DATE,        // a date cannot be read
    HAVER_OPT_RANGE_FREQ,      // start and end of different kinds
    HAVER_OPT_RANGE_ORDER,     // start after end
    HAVER_OPT_TVAR,            // too long or a forbidden character
    HAVER_OPT_TVAR_RESERVED,   // a reserved word
    HAVER_OPT_MISSING,         // not a number, ".", or "." and a to z
};
// The options dialog's edits and lists as the user left them.
struct haver_options_form {
    std::string start, end;
    bool within = false;
    std::string tvar, missing;
    int case_item = 0;   // 0 lower, 1 upper
    int agg_item = 2;    // 0 force, 1 relaxed, 2 strict
};
// Checks and stores the form into o (empty edits leave their values; the
// case list leaves the case option when its item equals importcase;
// strict leaves the aggregation option).
haver_options_rc haver_options_accept(haver_options *o, const haver_options_form &f, int importcase);

// Blanks (space, tab, CR, LF) removed at both ends.
std::string haver_trim(const std::string &s);
// The line that sets the Haver folder to what the folder box holds, its
// blanks trimmed: set haverdir and the folder quoted by the quoting rule
// (kernel/interp/core/cmd_quote.h). 0, or 198 with out empty for a folder
// with a line end inside (no folder of a Haver installation has one) or
// one that no string token holds.
int haver_dir_command(const std::string &typed, std::string *out);
