// The series catalogue of the Haver import dialog: a private dataset store
// (not the user's dataset) with one observation per series of the checked
// databases and one variable per attribute. The dialog's Load brings it in
// line with the checked databases through the vendor library; its grid
// shows, filters, sorts and checks its rows; OK reads Checked, File and
// VarName to build the command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/haver.h"
#include "kernel/data/haver/haver_dlx.h"

struct dsa_store;

// Variables of the catalogue, in store order (1-based).
enum : int {
    HCAT_CHECKED = 1,
    HCAT_FILE,
    HCAT_VARNAME,
    HCAT_DESCRIPTOR,
    HCAT_FREQUENCY,
    HCAT_STARTDATE,
    HCAT_ENDDATE,
    HCAT_MAGNITUDE,
    HCAT_DECPRECISION,
    HCAT_DIFTYPE,
    HCAT_AGGTYPE,
    HCAT_DATATYPE,
    HCAT_GROUP,
    HCAT_GEOGRAPHY1,
    HCAT_GEOGRAPHY2,
    HCAT_SHORTSOURCE,
    HCAT_LONGSOURCE,
    HCAT_TOUSE,
    HCAT_SELECTED,
    HCAT_VARS = HCAT_SELECTED,
};

// Each call of the library's next-series entry gets a zeroed buffer of this
// many bytes, far more than the record it writes.
constexpr int HAVER_NEXT_BUFFER = 4096;

// A new non-current, silent store with 1 MiB segments; null when it cannot
// be made. haver_catalogue_create_vars then adds the 19 variables.
dsa_store *haver_catalogue_new();
// Adds the 19 variables in order; false at the first that cannot be added.
bool haver_catalogue_create_vars(dsa_store *s);
// The number of the variable of that name, 0 when none.
int haver_catalogue_var(const dsa_store *s, const char *name);

// Fills observation obs from a series record: every text is read within
// its field (up to the next field's offset), the dates as texts of the
// series' frequency.
void haver_catalogue_fill(dsa_store *s, uint64_t obs, const char *database, const haver_series_info &rec);

// Appends one observation per series of the database dir + name (dir ends
// in "/"); false when the library is not bound, the database cannot be
// opened or the store cannot grow.
bool haver_catalogue_load_database(dsa_store *s, const std::string &name, const std::string &dir, int touse);

// Brings the catalogue in line with the checked databases (in their list
// order): a database already present keeps its rows and check marks and
// is not read again, one no longer checked leaves; then sorted by File.
// On HAVER_LOAD_FAILED the catalogue is neither pruned nor sorted.
haver_load_result haver_catalogue_load(dsa_store *s, const std::string &dir, const std::vector<std::string> &checked);

// The Checked mark of an observation (1 checked, else 0), and setting it.
int haver_catalogue_checked(const dsa_store *s, uint64_t obs);
void haver_catalogue_set_checked(dsa_store *s, uint64_t obs, int on);

// Empties the catalogue (Browse): every observation released, the store
// shrunk.
void haver_catalogue_clear(dsa_store *s);

// The text of variable v of observation obs as the grid shows it: a string
// as stored, a number by its display format, without blanks at either end.
std::string haver_catalogue_text(const dsa_store *s, uint64_t obs, int v);

// The observations (in catalogue order) whose visible columns (variable
// numbers) contain one of the blank-separated words of text, without
// regard to case; all of them for an empty text. False when the filter
// failed.
bool haver_catalogue_filter(const dsa_store *s, const std::string &text, const std::vector<int> &columns,
                            std::vector<int64_t> *rows);
