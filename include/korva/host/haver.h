// The Haver import dialog's side of the kernel: the databases of a folder,
// the series catalogue (a private dataset of the kernel, not the user's, of
// one row per series of the checked databases) that its grid shows,
// filters, sorts and checks, and the texts of the lines its OK types
// (kernel/data/haver/haver_import_text.h, haver_catalogue.h).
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

// What building the series list from the checked series found.
enum haver_series_rc : int {
    HAVER_SERIES_OK = 0,
    HAVER_SERIES_NONE = 1,       // no series checked
    HAVER_SERIES_TOO_MANY = 2,   // more checked series than maxvar
    HAVER_SERIES_TOO_LONG = 3,   // the list would not fit the limit
};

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

// Load's outcome.
enum haver_load_result : int {
    HAVER_LOAD_OK = 0,
    HAVER_LOAD_NO_TOUSE = 1,       // `_touse` is missing
    HAVER_LOAD_DIR_TOO_LONG = 2,   // the directory reaches 5,284 bytes
    HAVER_LOAD_FAILED = 3,         // a database could not be read (the out-of-memory message)
};

// The databases of dir (parfile, may be null, the vendor's parameter file
// of the descriptions).
std::vector<haver_db_entry> host_haver_list_databases(const std::string &dir, const char *parfile);
// The Haver folder in force (set haverdir).
const char *host_haver_folder();
// Blanks (space, tab, CR, LF) removed at both ends.
std::string host_haver_trim(const std::string &s);
// Loads the vendor library: 0, -1 when it is not found, -2 when an entry
// is missing. Closes the database the library holds open, if any.
int host_haver_library_load();
void host_haver_close_database();

// A new empty catalogue, or null without memory; its variables made (false
// without memory); freed with host_haver_catalogue_free.
dsa_store *host_haver_catalogue_new();
bool host_haver_catalogue_create_vars(dsa_store *cat);
void host_haver_catalogue_free(dsa_store *cat);
// The catalogue in line with the checked databases of dir.
haver_load_result host_haver_catalogue_load(dsa_store *cat, const std::string &dir,
                                            const std::vector<std::string> &checked);
// Rows of the catalogue.
uint64_t host_haver_catalogue_rows(const dsa_store *cat);
// The Checked mark of a row (1-based), and setting it.
int host_haver_catalogue_checked(const dsa_store *cat, uint64_t obs);
void host_haver_catalogue_set_checked(dsa_store *cat, uint64_t obs, int on);
// Empties the catalogue.
void host_haver_catalogue_clear(dsa_store *cat);
// The text of variable v (1-based) of a row as the grid shows it.
std::string host_haver_catalogue_text(const dsa_store *cat, uint64_t obs, int v);
// The rows whose visible columns (variable numbers) hold one of the words
// of text; false when the filter failed.
bool host_haver_catalogue_filter(const dsa_store *cat, const std::string &text, const std::vector<int> &columns,
                                 std::vector<int64_t> *rows);
// Sorts the rows by variable v (1-based); ties keep their order, reversed
// for a descending sort; false when the sort failed.
bool host_haver_catalogue_sort(dsa_store *cat, int v, bool ascending);
// OK's series list from the checked rows (the catalogue sorted by File),
// at most maxvar series in at most limit bytes.
haver_series_rc host_haver_series_text(dsa_store *cat, int64_t maxvar, int64_t limit, std::string *out);
// The first database or checked series name that the series list cannot
// carry as itself (the list has no quoted form); empty when there is none.
std::string host_haver_series_unsafe_name(const dsa_store *cat);

// The option part of the command, from the option values.
std::string host_haver_options_text(const haver_options &o);
// Checks and stores the options dialog's form into o, the case list read
// against importcase.
haver_options_rc host_haver_options_accept(haver_options *o, const haver_options_form &f, int importcase);
// The line that sets the Haver folder to the typed one: 0, or 198 with out
// empty when the folder cannot be carried into a command line.
int host_haver_dir_command(const std::string &typed, std::string *out);
