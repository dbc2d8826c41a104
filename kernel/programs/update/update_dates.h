// Update levels and the small services the update stages share: the date
// files named "update" of installations, temporary areas and sites, today's
// date, dated listing lines, and the folders updates write into.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/textline_reader.h"

constexpr const char UPDATE_DATE_FILE[] = "update";
constexpr size_t UPDATE_DATE_MAX = 19;   // characters of a date text

// The date text at the start of a line: one token (10Jan2020), or a day
// number of at most two characters with the next two tokens (10 Jan
// 2020), kept under 20 characters. Returns the offset in line after the
// tokens taken.
size_t update_date_text(std::string *out, const std::string &line);
// The date text of a date file (its first 80 bytes), a local path or a
// URL; "(none)" when it cannot be opened.
std::string update_date_file(const std::string &path);
// The day number of a date text read with the mask "dmy"; 0 when the text
// gives no date.
double update_day(const std::string &text);
// Today, local time, as "%tdDD_Mon_CCYY" ("03 Feb 2020").
std::string update_today();

// The installation folder, the BASE ado folder (from the system folders),
// each ending in "/".
std::string update_install_dir();
std::string update_base_dir();

// Installed levels: BASE's date file; <install>/docs and
// <install>/utilities (their folder into *folder_out).
std::string update_date_base();
std::string update_date_docs(std::string *folder_out);
std::string update_date_utilities(std::string *folder_out);
// Available levels from the site's update folder, each recorded in the
// window setting of its component when it changed: ado/update
// ("adosourcedate"), docs/update ("docsourcedate"),
// utilities/<class>/update ("utilsourcedate"), <platform>/update
// ("xeqsourcedate").
std::string update_date_site_ado();
std::string update_date_site_docs();
std::string update_date_site_utility(const std::string &class_word);
std::string update_date_site_exec(const std::string &platform);

// The next listing line dated later than day `after` whose platform words
// name this build's platform word or that has none: its source path and
// name (a line with a date and nothing else gives both empty; one with a
// source but no name gives the source in both). True at the end of the
// listing (or on a read error).
bool update_read_dated_line(textline_reader *r, std::string *source, std::string *name, double after);
// True when a listing entry's source or name could place a file outside
// the folder it is joined to: empty, absolute, a web address, holding ".."
// or a backslash or a control byte.
bool update_entry_unsafe(const std::string &path);
// A platform or program name typed as an option (class(), name()): 0 when
// it is empty or one plain word, else 198 after "option OPT()
// incorrectly specified" (a separator or ".." would reach outside the
// site's and the temporary area's folders).
int update_plain_option(const char *option, const char *value);

// The folder joined with the file; with by_letter the file's ado-path
// subfolder between them when it is "jar", "resource", "style", a digit,
// "_" or a lower-case letter.
std::string update_target_path(const std::string &folder, const std::string &file, bool by_letter);
// Makes sure base (or base joined with sub) exists and can be written;
// 0 or 603 with "cannot write in directory".
int dir_ensure(const std::string &base, const char *sub);
// dir_ensure of base, and with full of its subfolders jar, style, _, a to z
// and 0 to 9; the first failure's code.
int update_make_dirs(const std::string &base, bool full);

// The legacy uniform generator's state (the one set seed and the old
// random functions share) advanced once: a + trunc((b - a + 1) u).
int64_t legacy_random_int(int64_t a, int64_t b);
