// odbc load: from the executed statement's result set to variables and
// observations. Every column gets a buffer record; outside long-data mode
// the records are bound once and each SQLFetch fills a whole row, in
// long-data mode each value is read with SQLGetData in pieces that the
// record's buffer grows to hold.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_load.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/missing_values.h"

namespace {

// The long-data scan looks only at a column's type and size and drops the name it reads, so this
// limit has no effect on variable names.
constexpr size_t SCAN_NAME_BYTES = 115;      // names read by the long-data scan
constexpr size_t ANSI_NAME_BYTES = 115;
constexpr size_t WIDE_NAME_BYTES = 126;
constexpr size_t EXT_NAME_BYTES = 128;       // names matched against an extvarlist
constexpr size_t LONG_PIECE = 5000;          // bytes of a narrow or binary piece
constexpr size_t WIDE_PIECE = 10000;         // bytes of a wide piece
constexpr size_t LONG_TEXT_CHARS = 5001;
constexpr size_t MIN_TEXT_CHARS = 64;        // a number fetched as text fits
// Both bounds are inclusive and are cast to integers in store_number. The lower one is -2^53; up
// to that magnitude a double holds every integer exactly.
constexpr double BIG_LOW = -9007199254740992.0;
constexpr double BIG_HIGH = 9007199254740966.0;

// The long character types are left out here because the long-data scan tests them on their own,
// whatever size they report.
bool is_text_type(SQLSMALLINT t)
{
    return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR;
}

bool is_binary_type(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

// ODBC 2 and ODBC 3 number these types differently and a driver may report either code, so both
// sets are listed.
bool is_date_type(SQLSMALLINT t)
{
    return t == SQL_TYPE_DATE || t == SQL_DATE || t == SQL_TYPE_TIME || t == SQL_TIME || t == SQL_TYPE_TIMESTAMP ||
           t == SQL_TIMESTAMP;
}

// The diagnostics are read at once, because the next ODBC call on the same handle discards them.
// rc is passed through so that a caller can report and return in one statement.
int statement_error(odbc_conn *c, int rc)
{
    odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
    return rc;
}

// The result serves directly as a storage type, where the number is the string's width. It is
// therefore kept in 1..ST_STR_MAX: a width of 0 would read as "not supported". Size 0 gives 1, 19
// stays 19, and 4000 gives 2045.
size_t str_size(SQLULEN size)
{
    if (size < 1) return 1;
    return size > ST_STR_MAX ? static_cast<size_t>(ST_STR_MAX) : static_cast<size_t>(size);
}

// ---- names ----------------------------------------------------------------------------------

// lowercase and blanks to underscores.
std::string variable_name(std::string name, const odbc_load_options &o)
{
    // The loop works on bytes and touches only ASCII letters and the blank, so the bytes of
    // multibyte UTF-8 characters pass unchanged. "Unit Price" becomes "unit_price" with lowercase
    // and "Unit_Price" without.
    for (char &ch : name) {
        if (o.lowercase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch == ' ') ch = '_';
    }
    return name;
}

// False after the name's message when the name cannot name a variable (the
// words reserved for the language are left to the variable's creation).
bool usable_name(const std::string &name)
{
    // The two callers react differently to false: load_varnames makes up a name and goes on, while
    // load_extvars stops with 198 because the user typed the name.
    if (name_rule_label(name.c_str()) == NAME_OK) return true;
    err_nothing_found_name(name.c_str());
    return false;
}

// ---- records -------------------------------------------------------------------------------

// The record of one column: its kind and buffer, bound unless long.
odbc_record_ptr make_record(int column, storage_type st, SQLSMALLINT c_type, SQLULEN size, bool long_data, bool ansi)
{
    // An empty pointer is the one sign of exhausted memory: the allocation does not throw, and a
    // bad_alloc from sizing the buffer is turned into the same answer below.
    odbc_record_ptr r(new (std::nothrow) odbc_column_buffer);
    if (!r) return r;
    r->column = column;
    r->c_type = c_type;
    try {
        // An unsupported column is neither bound nor read, so the indicator set here stays
        // SQL_NULL_DATA for the whole load and store_number writes a missing value on each row.
        if (st == 0) {
            r->kind = ODBC_KIND_UNSUPPORTED;
            r->indicator = SQL_NULL_DATA;
        } else if (st == ST_STRL) {
            r->kind = ODBC_KIND_LONG;
            // Outside long-data mode the reported size is at most ODBC_BOUND_SIZE_MAX here, as the
            // scan sends larger ones to pieces. Text needs one more character for the terminator,
            // binary none. In long-data mode this is only a starting size, since get_text_pieces
            // clears and refills the buffer.
            size_t chars = long_data ? LONG_PIECE : static_cast<size_t>(size) + (c_type == SQL_C_BINARY ? 0 : 1);
            r->data.assign(ansi || c_type != SQL_C_WCHAR ? chars : 2 * chars, '\0');
        } else if (st == ST_DOUBLE) {
            switch (c_type) {
            case SQL_C_TYPE_TIMESTAMP: r->kind = ODBC_KIND_TIMESTAMP; break;
            case SQL_C_TYPE_TIME: r->kind = ODBC_KIND_TIME; break;
            case SQL_C_TYPE_DATE: r->kind = ODBC_KIND_DATE; break;
            case SQL_C_SBIGINT: r->kind = ODBC_KIND_SBIG; break;
            case SQL_C_UBIGINT: r->kind = ODBC_KIND_UBIG; break;
            default: r->kind = ODBC_KIND_DOUBLE; break;
            }
        } else if (storage_type_is_numeric(st)) {
            // Byte, int and long variables are all fetched as a 32-bit integer; store_number then
            // fits the value to the variable's type, so a value too large for a byte still arrives
            // whole.
            r->kind = ODBC_KIND_INT;
            r->c_type = SQL_C_LONG;
        } else {
            r->kind = ODBC_KIND_TEXT;
            // Gives at least 64 characters, and six more than the column size beyond that. Size 10
            // gives 58 + 6 = 64, size 100 gives 106, and wide text doubles that to 212 bytes.
            size_t chars = long_data ? LONG_TEXT_CHARS : std::max<size_t>(size, MIN_TEXT_CHARS - 6) + 6;
            r->data.assign(c_type == SQL_C_WCHAR ? 2 * chars : chars, '\0');
        }
    } catch (const std::bad_alloc &) {
        r.reset();
    }
    return r;
}

// The scalar target of a record and its size.
void *scalar_target(odbc_column_buffer &r, SQLLEN *size)
{
    // The addresses returned lie inside the record, and SQLBindCol keeps them for every later
    // fetch. The record must therefore stay where it is on the heap; the table may move only the
    // pointers to it.
    switch (r.kind) {
    case ODBC_KIND_TIMESTAMP: *size = sizeof r.timestamp; return &r.timestamp;
    case ODBC_KIND_TIME: *size = sizeof r.time; return &r.time;
    case ODBC_KIND_DATE: *size = sizeof r.date; return &r.date;
    case ODBC_KIND_SBIG: *size = sizeof r.sbig_value; return &r.sbig_value;
    case ODBC_KIND_UBIG: *size = sizeof r.ubig_value; return &r.ubig_value;
    case ODBC_KIND_INT: *size = sizeof r.int_value; return &r.int_value;
    default: *size = sizeof r.double_value; return &r.double_value;
    }
}

// The column label, UTF-8; false when the call did not succeed exactly.
bool column_label(odbc_conn *c, int column, std::string *label)
{
    SQLSMALLINT len = 0;
    SQLRETURN r;
    if (odbc_sess.ansi) {
        char buf[255] = {};
        r = odbc_rc(odbc_sess.api.SQLColAttribute(c->hstmt, static_cast<SQLUSMALLINT>(column), SQL_COLUMN_LABEL,
                                                  buf, sizeof buf, &len, nullptr));
        *label = odbc_buffer_text(buf, sizeof buf);
    } else {
        // The wide call takes its buffer length in bytes, hence sizeof rather than the number of
        // units. The last unit is zeroed afterwards so that the conversion finds an end in any
        // case.
        SQLWCHAR buf[254] = {};
        r = odbc_rc(odbc_sess.api.SQLColAttributeW(c->hstmt, static_cast<SQLUSMALLINT>(column), SQL_COLUMN_LABEL,
                                                   buf, sizeof buf, &len, nullptr));
        buf[253] = 0;
        *label = odbc_from_wide(buf, -1, 253);
    }
    return r == SQL_SUCCESS;
}

// Makes the column's record at table index slot, binds it, creates the
// variable with its format and label.
int bind_column(odbc_conn *c, int column, int slot, storage_type st, SQLSMALLINT c_type, const std::string &name,
                SQLULEN size, std::vector<odbc_record_ptr> *table, const odbc_load_options &o)
{
    const bool ansi = odbc_sess.ansi;
    odbc_record_ptr rec = make_record(column, st, c_type, size, o.long_data, ansi);
    if (!rec) return err_report(909);
    // The reference is taken before the pointer moves into the table. Only ownership changes
    // hands, so r stays valid, and the table keeps the record alive for as long as the driver
    // writes into it.
    odbc_column_buffer &r = *rec;
    (*table)[static_cast<size_t>(slot)] = std::move(rec);
    // Only an extvarlist leads here with type 0, since load_varnames skips such columns before
    // calling.
    if (st == 0) odbc_text("note: " + name + " is of a type not supported in Korva; stored as missing\n");
    // In long-data mode nothing is bound: SQLFetch only moves the cursor and get_long_column reads
    // each value.
    if (st != 0 && !o.long_data) {
        void *target;
        SQLLEN bytes;
        if (r.kind == ODBC_KIND_LONG || r.kind == ODBC_KIND_TEXT) {
            // The driver keeps this address, so a bound record's buffer must not be resized until
            // the columns are unbound.
            target = r.data.data();
            bytes = static_cast<SQLLEN>(r.data.size());
        } else {
            target = scalar_target(r, &bytes);
        }
        SQLRETURN b = odbc_rc(odbc_sess.api.SQLBindCol(c->hstmt, static_cast<SQLUSMALLINT>(column), r.c_type, target,
                                                       bytes, &r.indicator));
        if (!odbc_ok(b)) return statement_error(c, 683);
    }
    // A column of unsupported type still gets a variable, as a byte, the smallest numeric type,
    // because it will hold nothing but missing values.
    if (int rc = varname_check_new(name.c_str(), st == 0 ? static_cast<storage_type>(ST_BYTE) : st)) return rc;
    // The new variable is the last one, so its number is the count K. Variable numbers start at 1
    // and the store's slots at 0, hence var - 1 below.
    const int var = static_cast<int>(dsa_sys.cur->K);
    const char *format = nullptr;
    // The format must agree with what store_number stores: a day number for dates, and for
    // timestamps either date and time or, below version 1000, the day alone. Dates fetched as text
    // under datestring have c_type SQL_C_CHAR and get no format here.
    if (c_type == SQL_C_TYPE_DATE) format = "%td";
    else if (c_type == SQL_C_TYPE_TIME && interp.version >= 1000) format = "%tcHH:MM:SS";
    else if (c_type == SQL_C_TYPE_TIMESTAMP) format = interp.version >= 1000 ? "%tc" : "%td";
    if (format) std::snprintf(dsa_slot(dsa_sys.cur->fmt, static_cast<uint32_t>(var - 1)), DSA_FMT_SLOT, "%s", format);
    std::string label;
    if (!column_label(c, column, &label)) return statement_error(c, 683);
    // A label is kept only where it adds something: column "Unit Price" becomes variable
    // Unit_Price labelled "Unit Price", while column qty gets no label.
    if (label != name) var_label_set(var, label.c_str(), nullptr);
    return 0;
}

// ---- variables --------------------------------------------------------------------------------

// The column's SQL type; 0 reported by the describe is asked of the
// column attribute.
int column_sql_type(odbc_conn *c, int column, SQLSMALLINT *type)
{
    if (*type != 0) return 0;
    SQLLEN n = 0;
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLColAttribute(c->hstmt, static_cast<SQLUSMALLINT>(column), SQL_COLUMN_TYPE,
                                                        nullptr, 0, nullptr, &n));
    if (!odbc_ok(r)) return statement_error(c, 683);
    *type = static_cast<SQLSMALLINT>(n);
    return 0;
}

// Without an extvarlist each supported column becomes a variable, in result order. Records go in
// at the column's number, so a skipped column leaves a gap: with column 2 unsupported, records sit
// at 1 and 3 but belong to variables 1 and 2. load_columns compacts the table before fetching for
// this reason; record 3 still remembers column 3 as its source.
int load_varnames(odbc_conn *c, odbc_load_options *o, std::vector<odbc_record_ptr> *table, int n)
{
    const bool ansi = odbc_sess.ansi;
    for (int i = 1; i <= n; ++i) {
        std::string read;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        if (!odbc_ok(odbc_describe_col(c->hstmt, i, ansi, ansi ? ANSI_NAME_BYTES : WIDE_NAME_BYTES, &read, &type,
                                       &size)))
            return statement_error(c, 683);
        if (int rc = column_sql_type(c, i, &type)) return rc;
        std::string name = variable_name(read, *o);
        if (!usable_name(name)) {
            // The number is the column's position in the result set, not the variable's: an
            // unusable name in column 4 gives var4 even if column 2 was skipped. The load
            // continues after the message.
            const std::string made = "var" + std::to_string(i);
            odbc_error(" - converted " + name_shown(read.c_str()) + " to " + made + "\n");
            name = made;
        }
        SQLSMALLINT c_type = 0;
        const storage_type st = odbc_column_type(type, &c_type, &size, *o);
        if (st == 0) {
            odbc_text("note: " + name + " is of a type not supported in Korva; skipped\n");
            continue;
        }
        if (int rc = bind_column(c, i, i, st, c_type, name, size, table, *o)) return rc;
        if (interp.break_flag) return interp.break_flag;
    }
    return 0;
}

// Each entry is a variable name, optionally followed by = and a column name. In price = "Unit
// Price" qty, variable price comes from column "Unit Price", and qty from the column of the same
// name. Records are numbered by variable here, so the table has no gaps.
int load_extvars(odbc_conn *c, odbc_load_options *o, std::vector<odbc_record_ptr> *table, int n)
{
    const bool ansi = odbc_sess.ansi;
    std::vector<char> text(o->varlist.begin(), o->varlist.end());
    text.push_back('\0');
    parse_ctx tok{};
    parse_ctx_point(&tok, text.data());
    int var = 0;
    for (;;) {
        const std::string word = tok_next(&tok, SYNTAX_SEP_STD);
        if (word.empty()) break;
        std::string vname = word[0] == '"' ? word.substr(1) : word;
        std::string cname = vname;
        // One word of lookahead decides the form of the entry. A word other than = already belongs
        // to the next entry and is pushed back.
        if (std::strcmp(tok_next(&tok, SYNTAX_SEP_STD), "=") == 0) {
            std::string t = tok_next(&tok, SYNTAX_SEP_STD);
            if (!t.empty() && t[0] == '"') t.erase(0, 1);
            // The typed name is cut with the same limit that is passed to the describe call below.
            cname = odbc_cut_utf8(t, EXT_NAME_BYTES);
        } else {
            tok_push_back(&tok);
        }
        int column = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        // Stops at the first match, so of several columns with one name the first is taken, and
        // type and size still describe that column afterwards. The comparison is exact, including
        // case: lowercase changes the variable's name, not the name looked up.
        for (int i = 1; i <= n && !column; ++i) {
            std::string read;
            if (!odbc_ok(odbc_describe_col(c->hstmt, i, ansi, EXT_NAME_BYTES, &read, &type, &size)))
                return statement_error(c, 683);
            if (read == cname) column = i;
        }
        if (!column) {
            odbc_error("variable " + cname + " not found\n");
            return 683;
        }
        if (int rc = column_sql_type(c, column, &type)) return rc;
        const std::string name = variable_name(vname, *o);
        if (!usable_name(name)) return 198;
        // The number of result columns is no bound here, since an extvarlist may name one column
        // several times, so the limit is checked per variable.
        if (++var > ODBC_COLUMNS_MAX) return err_report(103);
        SQLSMALLINT c_type = 0;
        const storage_type st = odbc_column_type(type, &c_type, &size, *o);
        if (int rc = bind_column(c, column, var, st, c_type, name, size, table, *o)) return rc;
    }
    return 0;
}

// ---- reading long data ---------------------------------------------------------------------------

// The pieces of one long text or binary value, appended as they arrive.
int get_text_pieces(odbc_conn *c, odbc_column_buffer &r)
{
    const bool wide = r.c_type == SQL_C_WCHAR;
    const size_t piece_size = wide ? WIDE_PIECE : LONG_PIECE;
    // A piece of text ends with a terminator that must not land in the middle of the joined value;
    // binary pieces have none.
    const size_t term = r.c_type == SQL_C_BINARY ? 0 : (wide ? 2 : 1);
    std::vector<char> piece(piece_size);
    // Clearing keeps the capacity, so the buffer grown for one row serves the next without a new
    // allocation.
    r.data.clear();
    r.indicator = 0;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN g = odbc_rc(odbc_sess.api.SQLGetData(c->hstmt, static_cast<SQLUSMALLINT>(r.column), r.c_type,
                                                       piece.data(), static_cast<SQLLEN>(piece.size()), &ind));
        if (g == SQL_NO_DATA) break;
        if (!odbc_ok(g)) return statement_error(c, 683);
        // The data stay empty and the indicator alone tells store_value that the value is missing.
        if (ind == SQL_NULL_DATA) {
            r.indicator = SQL_NULL_DATA;
            return 0;
        }
        // What this piece holds: all of the rest when it fitted, else the
        // buffer less its terminator (a total the driver cannot tell, or
        // gets wrong, never decides how much is copied).
        size_t got = piece_size - term;
        // A narrow value of 12,000 bytes reports 12,000, then 7,001, then 2,002 bytes remaining.
        // The first two exceed 4,999, so 4,999 bytes are taken each time; the third fits and adds
        // 2,002.
        if (ind != SQL_NO_TOTAL && ind >= 0 && static_cast<size_t>(ind) <= piece_size - term)
            got = static_cast<size_t>(ind);
        // Keeps whole two-byte units; an odd count would shift every later unit of the value by
        // one byte.
        if (wide) got &= ~static_cast<size_t>(1);
        try {
            r.data.insert(r.data.end(), piece.data(), piece.data() + got);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        // Plain success means that the rest of the value fitted. A cut piece returns
        // SQL_SUCCESS_WITH_INFO, and the next SQLGetData continues where it ended.
        if (g == SQL_SUCCESS) break;
    }
    // The indicator is set to the full length before the two zero bytes are added, so
    // fetched_bytes does not count them. Two bytes terminate wide text as well as narrow.
    r.indicator = static_cast<SQLLEN>(r.data.size());
    try {
        r.data.insert(r.data.end(), 2, '\0');
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

int get_long_column(odbc_conn *c, odbc_column_buffer &r)
{
    if (r.kind == ODBC_KIND_UNSUPPORTED) return 0;
    if (r.kind == ODBC_KIND_TEXT || r.kind == ODBC_KIND_LONG) return get_text_pieces(c, r);
    SQLLEN bytes = 0;
    void *target = scalar_target(r, &bytes);
    SQLRETURN g = odbc_rc(odbc_sess.api.SQLGetData(c->hstmt, static_cast<SQLUSMALLINT>(r.column), r.c_type, target,
                                                   bytes, &r.indicator));
    if (!odbc_ok(g)) return statement_error(c, 683);
    return 0;
}

// ---- storing values -----------------------------------------------------------------------------

// The bytes of a fetched text or binary value as UTF-8 or as delivered.
std::string fetched_bytes(const odbc_column_buffer &r, bool long_data)
{
    if (r.c_type == SQL_C_WCHAR) {
        size_t units;
        if (long_data) {
            // The length is known exactly in long-data mode, so zero units within the value are
            // kept; a bound buffer is read up to its first zero unit instead.
            units = static_cast<size_t>(r.indicator) / 2;
        } else {
            units = 0;
            const size_t cap = r.data.size() / 2;
            while (units < cap && (r.data[2 * units] || r.data[2 * units + 1])) ++units;
        }
        // The bytes are copied into properly typed storage, with one extra zero unit as
        // terminator, rather than reading the char buffer through a wide pointer.
        std::vector<SQLWCHAR> w(units + 1, 0);
        std::memcpy(w.data(), r.data.data(), units * 2);
        return odbc_from_wide(w.data(), static_cast<int64_t>(units));
    }
    // A bound buffer holds at most its size (less the terminator of text);
    // the indicator may tell the whole length of a value that was cut.
    size_t cap = r.data.size();
    if (!long_data && r.c_type != SQL_C_BINARY && cap > 0) --cap;
    // The cast needs an indicator that is not negative; store_value has already treated null and
    // other negative lengths as missing.
    size_t n = r.indicator == SQL_NO_TOTAL ? cap : std::min(static_cast<size_t>(r.indicator), cap);
    if (r.indicator == SQL_NO_TOTAL && r.c_type != SQL_C_BINARY) n = std::strlen(r.data.data());
    return std::string(r.data.data(), n);
}

int widen_to(int var, storage_type t)
{
    dsa_store *s = dsa_sys.cur;
    char format[DSA_FMT_SLOT];
    // The format is copied out first so that it can be put back after the recast when the variable
    // remains a str.
    std::snprintf(format, sizeof format, "%s", dsa_slot(s->fmt, static_cast<uint32_t>(var - 1)));
    const storage_type old = s->typ[var - 1];
    if (int rc = var_recast(var, t, static_cast<int64_t>(dsa_sys.mirror.N))) return rc;
    // A widened text variable keeps its format; a strL gets its own.
    if (storage_type_is_str(old) && storage_type_is_str(t))
        std::snprintf(dsa_slot(s->fmt, static_cast<uint32_t>(var - 1)), DSA_FMT_SLOT, "%s", format);
    return 0;
}

int store_number(int var, uint64_t obs, const odbc_column_buffer &r)
{
    dsa_store *s = dsa_sys.cur;
    storage_type st = s->typ[var - 1];
    double x;
    // Must come before the switch: for a null the driver leaves the target alone, and the record
    // would still hold the value of an earlier row.
    if (r.indicator == SQL_NULL_DATA || r.kind == ODBC_KIND_UNSUPPORTED) {
        dsa_put_number(s, var, obs, st, missing_double(0));
        return 0;
    }
    switch (r.kind) {
    case ODBC_KIND_INT:
        x = r.int_value;
        break;
    case ODBC_KIND_SBIG:
        // The comparison is made between integers. Converted first, 9007199254740993 would round
        // to 9007199254740992 and the loss would go unseen. A value out of range ends the load
        // with 683.
        if (r.sbig_value < static_cast<SQLBIGINT>(BIG_LOW) || r.sbig_value > static_cast<SQLBIGINT>(BIG_HIGH)) {
            odbc_error("Could not convert big int to double\n");
            return 683;
        }
        x = static_cast<double>(r.sbig_value);
        break;
    case ODBC_KIND_UBIG:
        if (r.ubig_value > static_cast<SQLUBIGINT>(BIG_HIGH)) {
            odbc_error("Could not convert big int to double\n");
            return 683;
        }
        x = static_cast<double>(r.ubig_value);
        break;
    case ODBC_KIND_TIMESTAMP: {
        const TIMESTAMP_STRUCT &t = r.timestamp;
        const double day = date_mdy(t.month, t.day, t.year);
        // Has to follow the same version test as the format chosen in bind_column, or the stored
        // number would be shown in the wrong unit.
        x = interp.version >= 1000 ? time_hms(day, t.hour, t.minute, t.second) : day;
        break;
    }
    case ODBC_KIND_TIME:
        x = time_hms(0, r.time.hour, r.time.minute, r.time.second);
        break;
    case ODBC_KIND_DATE:
        x = date_mdy(r.date.month, r.date.day, r.date.year);
        break;
    default:
        // A number past the largest double is no value a cell holds: ".".
        x = double_from_decimal(r.double_value);
        break;
    }
    // The type taken from the SQL type is only a first guess. When a value does not fit, the whole
    // variable is recast, including the rows already stored, and the change is reported. st must
    // follow, because dsa_put_number writes the cell in the type it is given.
    if (st == ST_LONG || st == ST_INT || st == ST_BYTE) {
        const storage_type nt = type_promote_for_value(st, x);
        if (nt != st) {
            if (int rc = var_recast(var, nt, static_cast<int64_t>(dsa_sys.mirror.N))) return rc;
            compress_note_change(dsa_slot(s->nam, static_cast<uint32_t>(var - 1)), st, nt, 0);
            st = nt;
        }
    }
    dsa_put_number(s, var, obs, st, x);
    return 0;
}

// A value of a bound text or binary buffer that the driver cut to the
// buffer: its indicator tells a greater length than the buffer holds (less
// the terminator of text), or no length at all.
bool value_cut(const odbc_column_buffer &r)
{
    if (r.indicator == SQL_NULL_DATA) return false;
    if (r.indicator == SQL_NO_TOTAL) return true;
    size_t cap = r.data.size();
    if (r.c_type == SQL_C_WCHAR) cap = cap >= 2 ? cap - 2 : 0;
    else if (r.c_type != SQL_C_BINARY && cap > 0) --cap;
    // The sign is tested first, since a negative indicator cast to size_t would look like a huge
    // length. With a 64-byte narrow buffer, 63 bytes fit and 64 count as cut; with 128 bytes of
    // wide text, 126 fit.
    return r.indicator > 0 && static_cast<size_t>(r.indicator) > cap;
}

int store_value(int64_t obs_number, int var, const odbc_column_buffer &r, bool long_data)
{
    dsa_store *s = dsa_sys.cur;
    const uint64_t obs = static_cast<uint64_t>(obs_number);
    // Read anew for each value, because an earlier row may have widened the variable.
    const storage_type st = s->typ[var - 1];
    if (storage_type_is_numeric(st)) return store_number(var, obs, r);
    // Checked before anything is written, so a shortened value never reaches the dataset; the
    // special answer travels up to load_run, which decides whether to read again.
    if (!long_data && (r.kind == ODBC_KIND_TEXT || r.kind == ODBC_KIND_LONG) && value_cut(r))
        return ODBC_LOAD_VALUE_CUT;
    const bool missing = r.indicator == SQL_NULL_DATA || (r.indicator < 0 && r.indicator != SQL_NO_TOTAL);
    if (st == ST_STRL) {
        if (missing) return 0;
        const std::string v = fetched_bytes(r, long_data);
        // The content decides, not the column type: a zero byte makes the value binary, so a
        // binary column without one is stored as text. The stored length of text includes the
        // terminator, 4 for "abc", which std::string provides after its last character.
        const bool binary = r.c_type != SQL_C_WCHAR && std::memchr(v.data(), 0, v.size()) != nullptr;
        return dsa_put_strl_bytes(s, var, obs, binary ? GSO_BINARY : GSO_TEXT,
                                  static_cast<int64_t>(v.size()) + (binary ? 0 : 1), v.data());
    }
    if (missing) {
        dsa_put_str(s, var, obs, "");
        return 0;
    }
    const std::string v = fetched_bytes(r, long_data);
    const bool binary = std::memchr(v.data(), 0, v.size()) != nullptr;
    // A str variable can hold neither a zero byte nor more than ST_STR_MAX bytes, so the variable
    // becomes a strL for all its rows before this value goes in.
    if (binary || v.size() > ST_STR_MAX) {
        if (int rc = widen_to(var, ST_STRL)) return rc;
        return dsa_put_strl_bytes(s, var, obs, binary ? GSO_BINARY : GSO_TEXT,
                                  static_cast<int64_t>(v.size()) + (binary ? 0 : 1), v.data());
    }
    // Text columns start as str1 and grow to the longest value met: "ab", "abcde", "abc" take the
    // variable to str2, then str5, where it stays. The length is counted in UTF-8 bytes.
    if (v.size() > st)
        if (int rc = widen_to(var, static_cast<storage_type>(v.size()))) return rc;
    dsa_put_str(s, var, obs, v.c_str());
    return 0;
}

// ---- the load ----------------------------------------------------------------------------------

int load_columns(odbc_conn *c, odbc_load_options *o, std::vector<odbc_record_ptr> *table)
{
    SQLSMALLINT n = 0;
    if (!odbc_ok(odbc_num_cols(c->hstmt, &n))) return statement_error(c, 683);
    // 8. Long-data scan.
    for (int i = 1; i <= n; ++i) {
        std::string name;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        if (!odbc_ok(odbc_describe_col(c->hstmt, i, true, SCAN_NAME_BYTES, &name, &type, &size)))
            return statement_error(c, 683);
        const bool long_type = type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY;
        // A size the driver cannot tell (0) or that is too large for a
        // buffer per column is read in pieces as well.
        const bool unsized = (is_text_type(type) || is_binary_type(type)) && (size == 0 || size > ODBC_BOUND_SIZE_MAX);
        if (long_type || unsized || o->read_long) {
            // One such column switches the whole result set. No column is then bound, which
            // matters because ODBC by default promises SQLGetData only for columns after the last
            // bound one.
            o->long_data = true;
            break;
        }
    }
    // 9. Variables.
    if (!o->has_varlist && n > ODBC_COLUMNS_MAX) return err_report(103);
    // From here on the table and the dataset must agree: after compaction, record k holds the
    // column that fills variable k.
    int rc = o->has_varlist ? load_extvars(c, o, table, n) : load_varnames(c, o, table, n);
    if (rc) return rc;
    const int K = odbc_column_table_compact(table);

    // 10. Rows: in resolves to row numbers of the result set, if compiles
    // against the new variables.
    syntax_ctx *sx = &syntax_global;
    int64_t first = 1, last = SYNTAX_OBS_MAX;
    bool has_in = false, has_if = false;
    if (o->has_if_in) {
        // The line is parsed a second time because an if expression can be compiled only now that
        // its variables exist. Options are allowed again since they are part of the same text;
        // load_options has already taken their values.
        std::vector<char> line(o->rest.begin(), o->rest.end());
        line.push_back('\0');
        parse_ctx local{};
        parse_ctx_point(&local, line.data());
        syntax_ctx_reset(sx);
        sx->varlist_setting = SYNTAX_NOT_ALLOWED;
        sx->in_setting = SYNTAX_IN_ALLOWED_WIDE;
        sx->options_setting = SYNTAX_ALLOWED;
        rc = syntax_parse(&local, sx);
        if (rc) {
            dataset_clear(1);
            return rc;
        }
        has_in = sx->has_in;
        has_if = sx->has_if;
        if (has_in) first = sx->first, last = sx->last;
    }

    // 11. The fetch loop.
    dsa_store *s = dsa_sys.cur;
    // obs is the next observation to fill and row the row of the result set. They drift apart as
    // rows are passed over: with in 3/5, row 3 fills observation 1.
    int64_t obs = 1;
    for (int64_t row = 1;; ++row) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // Nothing past the in range is wanted.
        if (has_in && row > last) break;
        SQLRETURN f = odbc_fetch(c->hstmt);
        if (f == SQL_NO_DATA) break;
        if (!odbc_ok(f)) return statement_error(c, 693);
        // Rows before the range still have to be fetched to move the cursor past them, but nothing
        // is stored.
        if (has_in && row < first) continue;
        // Observations are added as rows arrive, since the number of rows is not asked for in
        // advance. A row rejected by if is truncated away, so its successor adds the observation
        // again.
        if (obs > static_cast<int64_t>(dsa_sys.mirror.N)) {
            rc = dsa_add_obs(s, obs - static_cast<int64_t>(dsa_sys.mirror.N), 1);
            if (rc) {
                dataset_clear(1);
                return rc;
            }
        }
        for (int k = 1; k <= K; ++k) {
            odbc_column_buffer &r = *(*table)[static_cast<size_t>(k)];
            rc = o->long_data ? get_long_column(c, r) : 0;
            if (!rc) rc = store_value(obs, k, r, o->long_data);
            // Taken before the general error branch because this is not a return code. The
            // variable's name is saved for the message, as load_again_long clears the dataset
            // first.
            if (rc == ODBC_LOAD_VALUE_CUT) {
                o->cut_var = dsa_slot(s->nam, static_cast<uint32_t>(k - 1));
                return rc;
            }
            if (rc) {
                // Drops the half-filled row, leaving only complete observations.
                data_truncate_obs(static_cast<uint64_t>(obs - 1));
                return rc;
            }
        }
        // The condition reads variables, so the row has to be stored before it can be judged. If
        // the second of three rows fails, it is removed and the third becomes observation 2. Any
        // widening the rejected row caused remains.
        if (has_if && expr_eval_obs(sx, sx->if_expr, obs) == 0)
            data_truncate_obs(static_cast<uint64_t>(obs - 1));
        else
            ++obs;
    }
    // Reached only when the rows ran out or the in range ended; Break and errors return earlier.
    data_changed_advance();
    return 0;
}

}  // namespace

storage_type odbc_column_type(SQLSMALLINT sql_type, SQLSMALLINT *c_type, SQLULEN *size, const odbc_load_options &o)
{
    const bool ansi = odbc_sess.ansi;
    const SQLSMALLINT text = ansi ? SQL_C_CHAR : SQL_C_WCHAR;
    const bool v10 = interp.version >= 1000;
    // Comes before all type tests, so even a type that is otherwise unsupported is fetched as
    // text. The size stays as reported, since make_record sizes the buffer from it.
    if (o.allstring) {
        *c_type = text;
        return 1;
    }
    if (o.datestring && is_date_type(sql_type)) {
        *c_type = SQL_C_CHAR;
        *size = str_size(*size);
        return static_cast<storage_type>(*size);
    }
    switch (sql_type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        *c_type = SQL_C_CHAR;
        // The 1 is the storage type str1, not a flag; store_value widens it to fit the data.
        return 1;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        *c_type = text;
        return 1;
    case SQL_LONGVARCHAR:
        *c_type = SQL_C_CHAR;
        return ST_STRL;
    case SQL_WLONGVARCHAR:
        *c_type = text;
        return ST_STRL;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        *c_type = SQL_C_BINARY;
        return ST_STRL;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        *c_type = SQL_C_DOUBLE;
        return ST_DOUBLE;
    case SQL_INTEGER:
        *c_type = SQL_C_LONG;
        return ST_LONG;
    case SQL_SMALLINT:
        *c_type = SQL_C_LONG;
        return ST_INT;
    case SQL_BIT:
    case SQL_TINYINT:
        *c_type = SQL_C_LONG;
        return ST_BYTE;
    case SQL_BIGINT:
        // A double cannot hold every 19-digit integer, so a bigint is loaded as text unless
        // bigintasdouble is given. Then the reported size tells signed (19) from unsigned (20);
        // with another size it remains text.
        if (o.bigintasdouble && *size == 19) {
            *c_type = SQL_C_SBIGINT;
            return ST_DOUBLE;
        }
        if (o.bigintasdouble && *size == 20) {
            *c_type = SQL_C_UBIGINT;
            return ST_DOUBLE;
        }
        *c_type = o.bigintasdouble ? text : SQL_C_CHAR;
        return 1;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        *c_type = SQL_C_TYPE_DATE;
        return ST_DOUBLE;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        if (v10) {
            *c_type = SQL_C_TYPE_TIME;
            return ST_DOUBLE;
        }
        *c_type = SQL_C_CHAR;
        *size = str_size(*size);
        return static_cast<storage_type>(*size);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        *c_type = SQL_C_TYPE_TIMESTAMP;
        return ST_DOUBLE;
    default:
        // load_varnames skips such a column with a note, while load_extvars makes a variable of
        // missing values for it.
        return 0;
    }
}

int odbc_load_result(odbc_conn *c, odbc_load_options *o)
{
    std::vector<odbc_record_ptr> table;
    if (!odbc_column_table_new(&table)) return err_report(909);
    int rc = load_columns(c, o, &table);
    // The driver still holds addresses inside the records, which are destroyed with table on
    // return. Unbinding also happens after a failure, because load_again_long goes on to use the
    // same statement handle.
    odbc_sess.api.SQLFreeStmt(c->hstmt, SQL_UNBIND);
    return rc;
}
