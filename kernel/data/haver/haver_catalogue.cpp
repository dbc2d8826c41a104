// The series catalogue of the Haver import dialog: see haver_catalogue.h.
#include "kernel/data/haver/haver_catalogue.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kernel/data/sort/dsa_rows.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number_put.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/data/sort/sort_engine.h"

namespace {

// Keeps a list of database series as a dataset of its own, one observation per series, for a
// dialog to show, tick and filter. A store is made first, then given its variables, and only then
// can it be loaded. Loading reads each ticked database through the functions in haver_binding,
// while databases already listed keep their rows. The _touse variable carries the decision: 1
// marks a row for dropping, 0 keeps it. The remaining functions read, tick, clear or search the
// finished rows.
struct cat_var {
    const char *name;
    int type;   // storage type: a str# width, or ST_BYTE/ST_INT/ST_LONG
};
// The order must agree with the HCAT_ numbers, because haver_catalogue_fill writes by position.
// The names matter too: loading and clearing find File and _touse by name.
const cat_var CAT_VARS[HCAT_VARS] = {
    {"Checked", ST_BYTE},     {"File", 33},          {"VarName", 10},     {"Descriptor", 82},
    {"Frequency", 128},       {"StartDate", 128},    {"EndDate", 128},    {"Magnitude", ST_INT},
    {"DecPrecision", ST_INT}, {"DifType", ST_INT},   {"AggType", ST_INT}, {"DataType", 8},
    {"Group", 4},             {"Geography1", 8},     {"Geography2", 8},   {"ShortSource", 10},
    {"LongSource", 70},       {"_touse", ST_BYTE},   {"_selected", ST_LONG},
};

// The most observations the catalogue takes.
constexpr uint64_t HCAT_MAX_OBS = 2147483646ull;
// A directory and database name together stay below this many bytes.
constexpr size_t HAVER_PATH_LIMIT = 5284;

// A caller's buffer for one record: the record and room for whatever a
// library writes beyond it.
struct next_buffer {
    haver_series_info rec;
    unsigned char spare[HAVER_NEXT_BUFFER - sizeof(haver_series_info)];
};
// Stops the build if padding makes the buffer differ from the size the library call is meant to
// have.
static_assert(sizeof(next_buffer) == HAVER_NEXT_BUFFER);

void put_text(dsa_store *s, int v, uint64_t r, const std::string &t)
{
    // dsa_put_str cuts the text to the variable's width.
    dsa_put_str(s, v, r, t.c_str());
}

// Frequencies other than annual, quarterly and monthly are shown as daily dates.
const char *date_format(int32_t freq)
{
    switch (freq) {
    case HAVER_ANNUAL: return "%ty";
    case HAVER_QUARTERLY: return "%tq";
    case HAVER_MONTHLY: return "%tm";
    default: return "%td";
    }
}

} // namespace

dsa_store *haver_catalogue_new()
{
    dsa_store *s = dsa_create(0, 0);
    if (!s) return nullptr;
    // The segment sizes are set before dsa_start. If the start fails the store is destroyed here,
    // so the caller gets either a started store or null.
    s->segment_size_sug = 1ull << 20;
    s->segment_size = 1ull << 20;
    if (dsa_start(s) != 0) {
        dsa_destroy(s);
        return nullptr;
    }
    dsa_set_noisy(s, 0);
    return s;
}

// Builds each display format from the type: the numeric ones get %9.0g and a width of 33 gives
// %33s. It stops at the first variable that cannot be added, leaving the earlier ones in the
// store.
bool haver_catalogue_create_vars(dsa_store *s)
{
    for (const cat_var &cv : CAT_VARS) {
        char fmt[16];
        if (cv.type == ST_BYTE || cv.type == ST_INT || cv.type == ST_LONG)
            std::snprintf(fmt, sizeof fmt, "%%9.0g");
        else
            std::snprintf(fmt, sizeof fmt, "%%%ds", cv.type);
        if (dsa_add_var(s, static_cast<storage_type>(cv.type), cv.name, fmt) != 0) return false;
    }
    return true;
}

int haver_catalogue_var(const dsa_store *s, const char *name)
{
    // Slots count from 0 but variables from 1, so File in slot 1 is returned as 2, and 0 is free
    // to mean not found.
    for (uint32_t v = 0; v < s->K; ++v)
        if (std::strcmp(dsa_slot(s->nam, v), name) == 0) return static_cast<int>(v + 1);
    return 0;
}

void haver_catalogue_fill(dsa_store *s, uint64_t r, const char *database, const haver_series_info &rec)
{
    const int32_t freq = hsi_int(rec, HSI_FREQ);
    const double first = std::trunc(haver_date_value(hsi_int(rec, HSI_FIRST), freq));
    const double last = std::trunc(haver_date_value(hsi_int(rec, HSI_LAST), freq));
    char fname[129];
    haver_freq_name(freq, fname, sizeof fname);
    dsa_put_byte(s, HCAT_CHECKED, r, 0);
    put_text(s, HCAT_FILE, r, database);
    // Each text within its field: up to the next field's offset.
    put_text(s, HCAT_VARNAME, r, hsi_text(rec, HSI_NAME, HSI_FIRST - HSI_NAME));
    put_text(s, HCAT_DESCRIPTOR, r, hsi_text(rec, HSI_DESC, HSI_LSOURCE - HSI_DESC));
    put_text(s, HCAT_FREQUENCY, r, fname);
    put_text(s, HCAT_STARTDATE, r, haver_format_date(first, date_format(freq)));
    put_text(s, HCAT_ENDDATE, r, haver_format_date(last, date_format(freq)));
    dsa_put_number(s, HCAT_MAGNITUDE, r, ST_INT, hsi_int(rec, HSI_MAGNITUDE));
    dsa_put_number(s, HCAT_DECPRECISION, r, ST_INT, hsi_int(rec, HSI_DECIMALS));
    dsa_put_number(s, HCAT_DIFTYPE, r, ST_INT, hsi_int(rec, HSI_DIFTYPE));
    dsa_put_number(s, HCAT_AGGTYPE, r, ST_INT, hsi_int(rec, HSI_AGGTYPE));
    put_text(s, HCAT_DATATYPE, r, hsi_text(rec, HSI_DATATYPE, HSI_GROUP - HSI_DATATYPE));
    put_text(s, HCAT_GROUP, r, hsi_text(rec, HSI_GROUP, HSI_SOURCE - HSI_GROUP));
    put_text(s, HCAT_GEOGRAPHY1, r, hsi_text(rec, HSI_GEO1, HSI_GEO2 - HSI_GEO1));
    put_text(s, HCAT_GEOGRAPHY2, r, hsi_text(rec, HSI_GEO2, HSI_DESC - HSI_GEO2));
    std::string shortsrc = hsi_text(rec, HSI_LSOURCE, HSI_SRCDESC - HSI_LSOURCE);
    // The short source comes from the longer field when it has text, and from the source code
    // field otherwise.
    if (shortsrc.empty()) shortsrc = hsi_text(rec, HSI_SOURCE, HSI_GEO1 - HSI_SOURCE);
    put_text(s, HCAT_SHORTSOURCE, r, shortsrc);
    put_text(s, HCAT_LONGSOURCE, r, hsi_text(rec, HSI_SRCDESC, HAVER_RECORD_BYTES - HSI_SRCDESC));
    // 0 means keep: a row added during a load survives the drop at its end.
    dsa_put_byte(s, HCAT_TOUSE, r, 0);
}

bool haver_catalogue_load_database(dsa_store *s, const std::string &name, const std::string &dir, int touse)
{
    (void)touse;   // the new rows' mark is written by haver_catalogue_fill
    const std::string path = dir + name;
    const haver_binding_state &b = haver_binding;
    if (!b.open_db || name.empty() || b.open_db(path.c_str()) != 0) return false;
    std::string previous;
    auto buf = std::make_unique<next_buffer>();
    // The series are walked by name: each call passes the name read last, and the first passes an
    // empty one. A nonzero return ends the walk, and the rows added so far stay.
    while (b.get_next_var && b.convert_modified_date) {
        *buf = next_buffer{};   // zeroed before every call
        if (b.get_next_var("", previous.c_str(), &buf->rec) != 0) break;
        int32_t tm[16] = {};
        if (b.convert_modified_date(hsi_int(buf->rec, HSI_STAMP), tm) != 0) break;
        previous = hsi_text(buf->rec, HSI_NAME, HSI_FIRST - HSI_NAME);
        if (dsa_nobs(s) > HCAT_MAX_OBS) break;
        if (dsa_add_obs(s, 1, 1) != 0) {
            // The database is closed on this path too, before the failure is returned; rows added
            // earlier remain in the store.
            if (b.close_db) b.close_db();
            return false;
        }
        haver_catalogue_fill(s, dsa_nobs(s), name.c_str(), buf->rec);
    }
    if (b.close_db) b.close_db();
    return true;
}

haver_load_result haver_catalogue_load(dsa_store *s, const std::string &dir_in, const std::vector<std::string> &checked)
{
    const int touse = haver_catalogue_var(s, "_touse");
    if (touse == 0) return HAVER_LOAD_NO_TOUSE;
    const uint64_t before = dsa_nobs(s);
    // Every existing row starts out marked for dropping, and the loop below clears the mark for
    // databases still ticked. A return before the drop leaves all the old rows in place.
    for (uint64_t r = 1; r <= before; ++r) dsa_put_byte(s, touse, r, 1);
    if (dir_in.size() >= HAVER_PATH_LIMIT) return HAVER_LOAD_DIR_TOO_LONG;
    const std::string dir = dir_in + "/";
    const int file = haver_catalogue_var(s, "File");
    for (const std::string &name : checked) {
        // Names that make the path too long are passed over without an error. A directory of 5283
        // bytes passes the test above, but with its slash it already reaches the limit, so every
        // name is skipped.
        if (name.empty() || dir.size() + name.size() >= HAVER_PATH_LIMIT) continue;
        bool present = false;
        for (uint64_t r = 1; r <= before; ++r) {
            const char *c = dsa_cell_at(s, file, r);
            // File holds at most 33 bytes and a full cell has no zero byte at its end, so the
            // comparison stops there. A 40-byte name therefore matches on its first 33 bytes,
            // which is how it was stored.
            if (std::strncmp(c, name.c_str(), 33) == 0 && (name.size() >= 33 || c[name.size()] == '\0')) {
                // The scan goes on after a match, because a database has one row per series and
                // all of them must be kept.
                dsa_put_byte(s, touse, r, 0);
                present = true;
            }
        }
        if (present) continue;
        if (!haver_catalogue_load_database(s, name, dir, touse)) return HAVER_LOAD_FAILED;
    }
    dsa_drop_obs_marked(s, touse);
    dsa_sort_rows(s, static_cast<int64_t>(dsa_nobs(s)), file, true);
    dsa_shrink_segments(s);
    fsa_update(s, s->_No_, 0);
    return HAVER_LOAD_OK;
}

int haver_catalogue_checked(const dsa_store *s, uint64_t obs) { return dsa_get_byte(s, HCAT_CHECKED, obs) == 1; }

void haver_catalogue_set_checked(dsa_store *s, uint64_t obs, int on)
{
    dsa_put_byte(s, HCAT_CHECKED, obs, on ? 1 : 0);
}

void haver_catalogue_clear(dsa_store *s)
{
    const int touse = haver_catalogue_var(s, "_touse");
    if (touse == 0) return;
    // Marks every row and drops them all; the variables stay, so the store can be loaded again.
    for (uint64_t r = 1; r <= dsa_nobs(s); ++r) dsa_put_byte(s, touse, r, 1);
    dsa_drop_obs_marked(s, touse);
    dsa_shrink_segments(s);
}

std::string haver_catalogue_text(const dsa_store *s, uint64_t obs, int v)
{
    const storage_type t = s->typ[v - 1];
    std::string out;
    if (storage_type_is_str(t)) {
        const char *c = dsa_cell_at(s, v, obs);
        // The length is limited to the width because a full cell has no terminator.
        out.assign(c, strnlen(c, static_cast<size_t>(t)));
    } else {
        char buf[256];
        dfmt_value_labeled_field(buf, sizeof buf, dsa_slot(s->fmt, static_cast<uint32_t>(v - 1)),
                                 sort_store_numeric_key(s, v, obs), nullptr);
        out = buf;
    }
    size_t a = out.find_first_not_of(' ');
    // A text that is empty or all spaces gives an empty string; otherwise spaces are cut from both
    // ends and inner ones kept.
    if (a == std::string::npos) return {};
    size_t e = out.find_last_not_of(' ');
    return out.substr(a, e - a + 1);
}

bool haver_catalogue_filter(const dsa_store *s, const std::string &text, const std::vector<int> &columns,
                            std::vector<int64_t> *rows)
{
    auto req = std::make_unique<dsa_filter_request>();
    std::snprintf(req->text, sizeof req->text, "%.255s", text.c_str());
    req->mode = DSA_FILTER_CONTAINS;
    size_t k = 0;
    // The list ends with a 0, so one place is held back for it and columns beyond that are
    // ignored.
    for (int c : columns)
        if (k < DSA_FILTER_COLUMNS - 1) req->columns[k++] = c;
    req->columns[k] = 0;
    // Sized for the case where every row matches, with one entry to spare, and cut down to the
    // number found afterwards. If the filter fails, the caller's vector keeps this full size.
    rows->assign(dsa_nobs(s) + 1, 0);
    if (!dsa_filter_rows(s, rows->data(), req.get())) return false;
    rows->resize(static_cast<size_t>(req->found));
    return true;
}
