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

// The databases, the option values and forms and the outcomes, whose shape
// the desktop's door holds.
#include "include/korva/host/haver.h"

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
haver_series_rc haver_series_text(dsa_store *cat, int64_t maxvar, int64_t limit, std::string *out);
// The first name of a database that has a checked series, or of a checked
// series, as the series list would carry it, that holds a byte the list
// cannot carry as itself (a blank or control byte, a quote, a backquote, a
// dollar sign, a backslash, a parenthesis, "@" or a comma: the command
// splits its list there or expands it); empty when every name is safe.
// The list has no quoted form, so such a name must not reach it.
std::string haver_series_unsafe_name(const dsa_store *cat);

// The option part of the command ( fin(1990q1,2010q4)  tvar(t) ...).
std::string haver_options_text(const haver_options &o);

// A date of the options dialog: 0 empty, 1 read (its kind y, q, m, w or d
// and its value), -1 invalid. 4 characters a year; 5 or fewer otherwise
// invalid; else by the fifth character q, m, w, or a day date.
int haver_read_date(const std::string &text, char *kind, double *value);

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
