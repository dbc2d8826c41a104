// A recording stand-in for an ODBC driver manager with one built-in driver,
// for the tests of the odbc command: it exports the 36 entry points the
// command binds (without SQLBrowseConnect when built with
// FAKE_ODBC_NO_BROWSE), answers from a configurable result set, fails the
// n-th call of a chosen entry point on request, and writes one line per
// interesting call into a log the tests read. Its control functions are
// reached with dlsym by the tests.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A column as the describe and attribute calls report it. The type code and size go back to the
// caller exactly as configured; no code compares them with the values in the rows.
struct fake_col {
    std::string name;
    SQLSMALLINT type;
    SQLULEN size;
};

// One cell, kept as text whatever its column's type; convert parses that text for the C type asked
// at each read. When null is set the bytes are not looked at.
struct fake_value {
    bool null = false;
    std::string bytes;
};

// Rows need not be as long as cols, so the readers of a cell check the column number against the
// length of the row itself.
struct fake_result {
    std::vector<fake_col> cols;
    std::vector<std::vector<fake_value>> rows;
};

// The caller's buffers for one column, as given to SQLBindCol. The pointers are borrowed and
// written through at each SQLFetch, so they must stay valid until SQL_UNBIND or a new binding of
// the column.
struct fake_binding {
    SQLSMALLINT ctype = 0;
    SQLPOINTER target = nullptr;
    SQLLEN length = 0;
    SQLLEN *indicator = nullptr;
};

// A borrowed view of the caller's parameter arrays. Nothing is copied at bind time: the values are
// read when the statement runs, so the log shows what the arrays hold at that moment. The sqltype
// and size serve to tell whether a later binding differs.
struct fake_param {
    SQLSMALLINT ctype = 0, sqltype = 0;
    SQLULEN size = 0;
    SQLPOINTER value = nullptr;
    SQLLEN length = 0;
    SQLLEN *indicator = nullptr;
};

// The latest failure recorded on a handle. It stays readable until another failure on the same
// handle overwrites it.
struct fake_diag {
    bool set = false;
    std::string state, message;
};

// A statement owns a copy of its result, so configuring a new one, or a reset of the shared state,
// does not change rows already being fetched.
struct fake_stmt {
    fake_result result;
    bool has_result = false;
    long row = -1;                       // the current row, -1 before the first
    std::map<int, fake_binding> bound;
    // Keyed by column number and cleared on each fetched row. The value SIZE_MAX marks a column
    // whose value has been returned in full, which a plain offset could not tell for an empty
    // value.
    std::map<int, size_t> got;           // bytes of a value already returned by SQLGetData
    std::map<int, fake_param> params;
    // One row unless SQL_ATTR_PARAMSET_SIZE says otherwise, so a plain execute logs a single set
    // of parameters.
    SQLULEN paramset = 1;
    std::string prepared;
    fake_diag diag;
};

struct fake_dbc {
    bool connected = false;
    fake_diag diag;
};

// Everything that outlives a single handle: the log, the settings and the call counters. Counters
// and settings are shared by all connections and statements, so the n-th call means the n-th over
// all handles since the last reset.
struct fake_state {
    std::string log;
    std::map<std::string, std::string> config;
    std::map<std::string, int> calls;
    std::map<std::string, int> fail_at;
    fake_result select_result;
    std::vector<std::string> tables;
    fake_result columns;
    // Position in the data source list, moved on by next_source for both the narrow and the wide
    // entry; fake_odbc_reset sets it back to 0.
    size_t dsn_next = 0;
};

// The single instance behind all entry points. It has no lock, so calls must not overlap between
// threads.
fake_state st;

void note(const std::string &line) { st.log += line + "\n"; }

// A key that was not set reads the same as one set to empty text. The lookup uses find so that
// asking for a key does not add it.
std::string cfg(const char *key)
{
    auto it = st.config.find(key);
    return it == st.config.end() ? std::string() : it->second;
}

// True when this call of the entry point is the one to fail.
bool failing(const char *name)
{
    // Counting comes before the comparison and takes place whether or not a failure was asked for.
    // With fail_at 2, the first call gives n = 1 and passes, the second gives 2 and fails, the
    // third passes again. Calls made before the failure was configured count too, and a number of
    // 0 matches no call.
    const int n = ++st.calls[name];
    auto it = st.fail_at.find(name);
    return it != st.fail_at.end() && it->second == n;
}

// Stores the diagnostic for a later SQLGetDiagRec, logs the error and returns SQL_ERROR, so an
// entry point can return this call directly. HY000 is the general error state, used where the
// caller names no other.
SQLRETURN fail(fake_diag *d, const char *name, const char *state = "HY000")
{
    d->set = true;
    d->state = state;
    d->message = std::string("[fake] ") + name + " failed";
    note(std::string(name) + " -> error");
    return SQL_ERROR;
}

std::string narrow(const SQLCHAR *s, SQLINTEGER len)
{
    // A null pointer gets a text of its own so that the log tells it from an empty string.
    if (!s) return "<null>";
    if (len == SQL_NTS) return reinterpret_cast<const char *>(s);
    return std::string(reinterpret_cast<const char *>(s), static_cast<size_t>(len));
}

// UTF-16 to UTF-8.
std::string from_wide(const SQLWCHAR *w, long units = -1)
{
    // With units at -1 the text ends at the first zero unit; otherwise exactly that many units are
    // read, zeros included.
    if (!w) return "<null>";
    std::string out;
    for (long i = 0; units < 0 ? w[i] != 0 : i < units; ++i) {
        unsigned cp = w[i];
        if (cp >= 0xD800 && cp < 0xDC00 && w[i + 1]) {
            // Joins a surrogate pair. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, and the extra step of i skips the second half, which would otherwise be
            // written again as a character.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// UTF-8 to UTF-16.
std::vector<SQLWCHAR> to_wide(const std::string &s)
{
    std::vector<SQLWCHAR> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp;
        int n;
        // The lead byte alone decides the length n and how many of its low bits belong to the
        // character: 110xxxxx starts two bytes, 1110xxxx three, and any other byte from 0x80 up is
        // taken as the start of four.
        if (c < 0x80) cp = c, n = 1;
        else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
        else cp = c & 0x07, n = 4;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The check on i + k
        // keeps a sequence cut off by the end of the string from reading past it; i may then step
        // beyond the size, which ends the outer loop.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += static_cast<size_t>(n);
        if (cp >= 0x10000) {
            // Characters beyond 16 bits become two units: 0x1F600 leaves 0xF600, whose upper ten
            // bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(cp));
        }
    }
    return out;
}

std::string wide_arg(const SQLWCHAR *w, SQLINTEGER len)
{
    if (!w) return "<null>";
    // Here len counts UTF-16 units, not bytes, and SQL_NTS turns into the -1 that makes from_wide
    // look for the zero unit.
    return from_wide(w, len == SQL_NTS ? -1 : len);
}

// "a|b|\N" with "\0" for a zero byte and "\N" for NULL.
std::vector<fake_value> split_row(const std::string &line)
{
    std::vector<fake_value> out;
    fake_value v;
    // The index runs one past the last character so that the end of the line closes the final cell
    // just as a bar does. An empty line therefore gives one empty cell, and "a|b|" gives three
    // cells, the last one empty.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '|') {
            out.push_back(v);
            v = fake_value{};
            continue;
        }
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'N') {
            // Marks the cell null without dropping other bytes it may hold; convert tests null
            // first, so they are not seen. A backslash before anything but N or 0 is kept as an
            // ordinary character.
            v.null = true;
            ++i;
        } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '0') {
            v.bytes += '\0';
            ++i;
        } else {
            v.bytes += line[i];
        }
    }
    return out;
}

// The first line names the columns (name:type:size|...), each further line
// is a row.
fake_result parse_result(const std::string &spec)
{
    fake_result r;
    size_t at = 0;
    bool first = true;
    while (at <= spec.size()) {
        size_t nl = spec.find('\n', at);
        // The last line needs no newline: its end is the end of the text, and the check at the
        // bottom of the loop then stops the reading.
        if (nl == std::string::npos) nl = spec.size();
        const std::string line = spec.substr(at, nl - at);
        at = nl + 1;
        if (first) {
            first = false;
            for (const fake_value &c : split_row(line)) {
                fake_col col;
                // The first colon ends the name and the last one starts the size. For "id:4:10" a
                // is 2 and b is 4, which gives the name id, type code 4 and size 10.
                const size_t a = c.bytes.find(':'), b = c.bytes.rfind(':');
                col.name = c.bytes.substr(0, a);
                col.type = static_cast<SQLSMALLINT>(std::atoi(c.bytes.substr(a + 1, b - a - 1).c_str()));
                col.size = std::strtoull(c.bytes.substr(b + 1).c_str(), nullptr, 10);
                r.cols.push_back(col);
            }
        } else if (!line.empty()) {
            // Blank lines after the first are skipped, so a trailing newline adds no row. A row
            // made of one empty cell cannot be written as a blank line for the same reason.
            r.rows.push_back(split_row(line));
        }
        if (nl == spec.size()) break;
    }
    return r;
}

// Writes text the way ODBC returns strings: *len receives the full length, not the copied one.
// "customers" with max 5 stores "cust" and a zero, sets *len to 9 and returns
// SQL_SUCCESS_WITH_INFO. With a null buffer or a max of 0 only the length is given.
SQLRETURN put_text(const std::string &text, SQLPOINTER out, SQLSMALLINT max, SQLSMALLINT *len)
{
    if (len) *len = static_cast<SQLSMALLINT>(text.size());
    if (out && max > 0) {
        size_t n = std::min<size_t>(text.size(), static_cast<size_t>(max) - 1);
        std::memcpy(out, text.data(), n);
        static_cast<char *>(out)[n] = 0;
        return n < text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    return SQL_SUCCESS;
}

// The wide twin of put_text. Both max_units and *len count UTF-16 units, so an entry point that
// receives a size in bytes must halve it before calling.
SQLRETURN put_wide(const std::string &text, SQLWCHAR *out, SQLSMALLINT max_units, SQLSMALLINT *len)
{
    std::vector<SQLWCHAR> w = to_wide(text);
    if (len) *len = static_cast<SQLSMALLINT>(w.size());
    if (out && max_units > 0) {
        size_t n = std::min<size_t>(w.size(), static_cast<size_t>(max_units) - 1);
        // An empty vector may have a null data pointer, which memcpy must not be given, hence the
        // test of n. The factor 2 is the size of one unit.
        if (n) std::memcpy(out, w.data(), n * 2);
        out[n] = 0;
    }
    return SQL_SUCCESS;
}

// The value of one cell converted to the C type, in full or, for the text
// and binary types, from offset *got with *got advanced.
SQLRETURN convert(const fake_value &v, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN length, SQLLEN *ind, size_t *got,
                  bool pieces)
{
    if (v.null) {
        // A null cell is reported through the indicator alone; the target buffer keeps what it
        // held.
        if (ind) *ind = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    const std::string &s = v.bytes;
    switch (ctype) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
        *static_cast<SQLINTEGER *>(target) = static_cast<SQLINTEGER>(std::strtol(s.c_str(), nullptr, 10));
        // For the fixed-size types the indicator gives the size of the value written, and length
        // is not consulted: the target must be large enough for the C type.
        if (ind) *ind = 4;
        return SQL_SUCCESS;
    case SQL_C_DOUBLE:
        *static_cast<double *>(target) = std::strtod(s.c_str(), nullptr);
        if (ind) *ind = 8;
        return SQL_SUCCESS;
    case SQL_C_SBIGINT:
        *static_cast<SQLBIGINT *>(target) = std::strtoll(s.c_str(), nullptr, 10);
        if (ind) *ind = 8;
        return SQL_SUCCESS;
    case SQL_C_UBIGINT:
        *static_cast<SQLUBIGINT *>(target) = std::strtoull(s.c_str(), nullptr, 10);
        if (ind) *ind = 8;
        return SQL_SUCCESS;
    case SQL_C_TYPE_DATE: {
        DATE_STRUCT d{};
        int y = 0, m = 0, dd = 0;
        // Parts that do not parse keep the 0 they start with, so a malformed date still yields a
        // filled structure instead of an error.
        std::sscanf(s.c_str(), "%d-%d-%d", &y, &m, &dd);
        d.year = static_cast<SQLSMALLINT>(y), d.month = static_cast<SQLUSMALLINT>(m),
        d.day = static_cast<SQLUSMALLINT>(dd);
        std::memcpy(target, &d, sizeof d);
        if (ind) *ind = sizeof d;
        return SQL_SUCCESS;
    }
    case SQL_C_TYPE_TIME: {
        TIME_STRUCT t{};
        int h = 0, mi = 0, se = 0;
        std::sscanf(s.c_str(), "%d:%d:%d", &h, &mi, &se);
        t.hour = static_cast<SQLUSMALLINT>(h), t.minute = static_cast<SQLUSMALLINT>(mi),
        t.second = static_cast<SQLUSMALLINT>(se);
        std::memcpy(target, &t, sizeof t);
        if (ind) *ind = sizeof t;
        return SQL_SUCCESS;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        TIMESTAMP_STRUCT t{};
        int y = 0, m = 0, d = 0, h = 0, mi = 0;
        double se = 0;
        // Text with a date alone leaves the time at midnight, since the scan stops early and the
        // remaining variables stay 0.
        std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%lf", &y, &m, &d, &h, &mi, &se);
        t.year = static_cast<SQLSMALLINT>(y), t.month = static_cast<SQLUSMALLINT>(m),
        t.day = static_cast<SQLUSMALLINT>(d), t.hour = static_cast<SQLUSMALLINT>(h),
        t.minute = static_cast<SQLUSMALLINT>(mi), t.second = static_cast<SQLUSMALLINT>(se);
        // The fraction is in billionths of a second: 12.5 is stored as second 12 and fraction
        // 500000000.
        t.fraction = static_cast<SQLUINTEGER>((se - static_cast<int>(se)) * 1e9);
        std::memcpy(target, &t, sizeof t);
        if (ind) *ind = sizeof t;
        return SQL_SUCCESS;
    }
    default:
        break;
    }
    // Text and binary, in pieces when asked.
    const bool wide = ctype == SQL_C_WCHAR;
    std::string bytes = s;
    if (wide) {
        std::vector<SQLWCHAR> w = to_wide(s);
        // From here on the units are handled as plain bytes, so offsets, room and the reported
        // length are in bytes for wide text as well.
        bytes.assign(reinterpret_cast<const char *>(w.data()), w.size() * 2);
    }
    // The terminator takes one byte for narrow text and two for wide; binary data has none and may
    // fill the whole buffer.
    const size_t term = ctype == SQL_C_BINARY ? 0 : (wide ? 2 : 1);
    size_t start = got ? *got : 0;
    // The value was used up by earlier calls. The test for start > 0 lets the first read of an
    // empty value through, so it succeeds with length 0 rather than reporting no data.
    if (pieces && start > 0 && start >= bytes.size()) return SQL_NO_DATA;
    const size_t left = bytes.size() - start;
    const size_t room = length > static_cast<SQLLEN>(term) ? static_cast<size_t>(length) - term : 0;
    // With "abcdefgh" and a 4-byte character buffer, room is 3. The calls return "abc", "def" and
    // "gh" with indicators 8, 5 and 2; the first two report a cut, the third succeeds.
    const size_t n = std::min(left, room);
    if (target && length > 0) {
        std::memcpy(target, bytes.data() + start, n);
        if (term) std::memset(static_cast<char *>(target) + n, 0, term);
    }
    const bool cut = n < left;
    // The indicator tells how much was left before this call, not how much was copied. Setting
    // no_total to 1 imitates a driver that cannot tell the total while data is cut; the final
    // piece still reports its length.
    if (ind) *ind = cut && cfg("no_total") == "1" ? SQL_NO_TOTAL : static_cast<SQLLEN>(left);
    if (got) *got = start + (n ? n : 1);
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Decides by the first six characters, in any case, whether the text yields rows, and then copies
// the configured result into the statement. The text must begin with SELECT itself: with a leading
// blank it runs without a result.
void start_select(fake_stmt *s, const std::string &sql)
{
    std::string head = sql.substr(0, 6);
    for (char &c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s->has_result = head == "SELECT";
    s->result = s->has_result ? st.select_result : fake_result{};
    // Back to before the first row, so that the next fetch moves to row 0 even when the statement
    // was run before.
    s->row = -1;
    s->got.clear();
}

// The text of parameter p at row r (column-wise binding).
std::string param_text(const fake_param &p, SQLULEN r)
{
    // The indicator is an array parallel to the values. Without one, no row is taken as null.
    const SQLLEN ind = p.indicator ? p.indicator[r] : 0;
    if (ind == SQL_NULL_DATA) return "NULL";
    char buf[64];
    switch (p.ctype) {
    case SQL_C_DOUBLE:
        // Seventeen significant digits are enough to read back the same double, so the log loses
        // nothing.
        std::snprintf(buf, sizeof buf, "%.17g", static_cast<const double *>(p.value)[r]);
        return buf;
    case SQL_C_SLONG:
    case SQL_C_LONG:
        return std::to_string(static_cast<const SQLINTEGER *>(p.value)[r]);
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
        return std::to_string(static_cast<const SQLSMALLINT *>(p.value)[r]);
    case SQL_C_WCHAR: {
        // Text and binary arrays have slots of p.length bytes each: with a length of 20, row 2
        // starts at byte 40.
        const char *e = static_cast<const char *>(p.value) + r * static_cast<size_t>(p.length);
        return "'" + from_wide(reinterpret_cast<const SQLWCHAR *>(e)) + "'";
    }
    case SQL_C_BINARY: {
        const char *e = static_cast<const char *>(p.value) + r * static_cast<size_t>(p.length);
        // The byte count comes from the indicator because binary data may hold zeros; three bytes
        // abc are logged as x3:abc.
        return "x" + std::to_string(ind) + ":" + std::string(e, static_cast<size_t>(ind));
    }
    default: {
        const char *e = static_cast<const char *>(p.value) + r * static_cast<size_t>(p.length);
        return "'" + std::string(e) + "'";
    }
    }
}

std::string row_text(fake_stmt *s, SQLULEN r)
{
    std::string out;
    // The map is ordered by parameter number, so the log lists parameters in that order however
    // they were bound.
    for (auto &kv : s->params) {
        if (!out.empty()) out += ",";
        out += param_text(kv.second, r);
    }
    return out;
}

fake_result tables_result()
{
    fake_result r;
    r.cols = {{"TABLE_CAT", SQL_VARCHAR, 128}, {"TABLE_SCHEM", SQL_VARCHAR, 128}, {"TABLE_NAME", SQL_VARCHAR, 128},
              {"TABLE_TYPE", SQL_VARCHAR, 128}, {"REMARKS", SQL_VARCHAR, 254}};
    for (const std::string &t : st.tables) {
        std::vector<fake_value> row(5);
        // Splits at the first dot: "dbo.people" gives schema dbo and table people, while "people"
        // gives a null schema. The catalog is null in both cases.
        const size_t dot = t.find('.');
        row[0].null = true;
        if (dot == std::string::npos) {
            row[1].null = true;
            row[2].bytes = t;
        } else {
            row[1].bytes = t.substr(0, dot);
            row[2].bytes = t.substr(dot + 1);
        }
        row[3].bytes = "TABLE";
        r.rows.push_back(row);
    }
    return r;
}

}  // namespace

extern "C" {

// ---- control ------------------------------------------------------------------------------------

void fake_odbc_reset()
{
    // Replaces the shared state only. Handles already allocated are not freed and must still be
    // released through SQLFreeHandle.
    st = fake_state{};
}

void fake_odbc_set(const char *key, const char *value)
{
    // Every value is stored as text for cfg; the keys result, columns and tables are also parsed
    // at once, so the entry points find them ready. Setting one of these again replaces the
    // earlier content.
    st.config[key] = value;
    if (std::strcmp(key, "result") == 0) st.select_result = parse_result(value);
    if (std::strcmp(key, "columns") == 0) st.columns = parse_result(value);
    if (std::strcmp(key, "tables") == 0) {
        st.tables.clear();
        std::string v = value, cur;
        // The added newline makes the last name end like the others. Empty lines give no table.
        for (char c : v + "\n") {
            if (c == '\n') {
                if (!cur.empty()) st.tables.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
    }
}

// Keeps one number per entry point; a second call for the same entry replaces the first. The wide
// twins that can fail are counted under the narrow name.
void fake_odbc_fail(const char *entry, int nth) { st.fail_at[entry] = nth; }

// The pointer reaches into the live log, so a caller must copy the text before another call writes
// to it or a reset replaces it.
const char *fake_odbc_log() { return st.log.c_str(); }

// ---- handles ------------------------------------------------------------------------------------

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE *out)
{
    if (failing("SQLAllocHandle")) {
        *out = nullptr;
        // There is no handle yet to hold a diagnostic, so the line is logged here instead of
        // through fail.
        note("SQLAllocHandle -> error");
        return SQL_ERROR;
    }
    if (type == SQL_HANDLE_ENV) *out = new int(1);
    else if (type == SQL_HANDLE_DBC) *out = new fake_dbc;
    else *out = new fake_stmt;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    if (!h) return SQL_INVALID_HANDLE;
    // A handle is a bare pointer, and the type given decides which object is deleted; it must be
    // the type the handle was allocated with.
    if (type == SQL_HANDLE_ENV) delete static_cast<int *>(h);
    else if (type == SQL_HANDLE_DBC) delete static_cast<fake_dbc *>(h);
    else delete static_cast<fake_stmt *>(h);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option)
{
    auto *s = static_cast<fake_stmt *>(h);
    // Unbinding and closing are separate: closing the result keeps the column bindings and the
    // parameters, so the statement can run again with them.
    if (option == SQL_UNBIND) s->bound.clear();
    if (option == SQL_CLOSE) s->has_result = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER)
{
    if (failing("SQLSetConnectAttr")) return fail(&static_cast<fake_dbc *>(h)->diag, "SQLSetConnectAttr");
    note("SQLSetConnectAttr " + std::to_string(attr) + "=" + std::to_string(reinterpret_cast<uintptr_t>(value)));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER)
{
    auto *s = static_cast<fake_stmt *>(h);
    if (failing("SQLSetStmtAttr")) return fail(&s->diag, "SQLSetStmtAttr");
    // For this attribute the pointer argument carries the number itself. The failure test comes
    // first, so a refused call leaves the earlier count in place.
    if (attr == SQL_ATTR_PARAMSET_SIZE) s->paramset = reinterpret_cast<SQLULEN>(value);
    note("SQLSetStmtAttr " + std::to_string(attr) + "=" + std::to_string(reinterpret_cast<uintptr_t>(value)));
    return SQL_SUCCESS;
}

// ---- connections ----------------------------------------------------------------------------------

namespace {

SQLRETURN connect_text(fake_dbc *d, const std::string &text, SQLUSMALLINT completion, const char *name)
{
    // Logged before the outcome is known, so a refused connection still shows the string it was
    // asked for.
    note(std::string(name) + " " + text + " completion=" + std::to_string(completion));
    // The setting connect_fail refuses every connection, while fake_odbc_fail refuses one chosen
    // attempt. Since failing is evaluated first, attempts are counted in both cases. IM002 is the
    // ODBC state for a data source that was not found.
    if (failing("SQLDriverConnect") || cfg("connect_fail") == "1")
        return fail(&d->diag, "SQLDriverConnect", "IM002");
    d->connected = true;
    return SQL_SUCCESS;
}

std::string info_text(SQLUSMALLINT type)
{
    switch (type) {
    case SQL_SERVER_NAME: return cfg("server_name");
    case SQL_DRIVER_NAME: return cfg("driver_name").empty() ? "fakeodbc.so" : cfg("driver_name");
    case SQL_DATABASE_NAME: return cfg("database_name");
    default: return std::string();
    }
}

}  // namespace

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC h, SQLHWND, SQLCHAR *in, SQLSMALLINT len, SQLCHAR *out, SQLSMALLINT max,
                                   SQLSMALLINT *outlen, SQLUSMALLINT completion)
{
    const std::string text = narrow(in, len);
    // The string passed in is handed back unchanged as the completed connection string, before the
    // outcome of the connection is decided.
    put_text(text, out, max, outlen);
    return connect_text(static_cast<fake_dbc *>(h), text, completion, "SQLDriverConnect");
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC h, SQLHWND, SQLWCHAR *in, SQLSMALLINT len, SQLWCHAR *out, SQLSMALLINT max,
                                    SQLSMALLINT *outlen, SQLUSMALLINT completion)
{
    const std::string text = wide_arg(in, len);
    put_wide(text, out, max, outlen);
    return connect_text(static_cast<fake_dbc *>(h), text, completion, "SQLDriverConnectW");
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h)
{
    static_cast<fake_dbc *>(h)->connected = false;
    note("SQLDisconnect");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT completion)
{
    if (failing("SQLEndTran")) return fail(&static_cast<fake_dbc *>(h)->diag, "SQLEndTran");
    note(completion == SQL_COMMIT ? "SQLEndTran commit" : "SQLEndTran rollback");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT type, SQLPOINTER out, SQLSMALLINT max, SQLSMALLINT *len)
{
    return put_text(info_text(type), out, max, len);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC, SQLUSMALLINT type, SQLPOINTER out, SQLSMALLINT max, SQLSMALLINT *len)
{
    // The caller gives the buffer size in bytes for this entry, and put_wide wants units.
    return put_wide(info_text(type), static_cast<SQLWCHAR *>(out), static_cast<SQLSMALLINT>(max / 2), len);
}

namespace {

// The next configured data source as name and description; false at the end.
bool next_source(std::string *name, std::string *desc)
{
    std::vector<fake_value> list = split_row(cfg("dsns"));
    // The test for an empty setting is needed because split_row makes one empty cell from empty
    // text, which would appear as a nameless source.
    if (cfg("dsns").empty() || st.dsn_next >= list.size()) return false;
    const std::string &e = list[st.dsn_next++].bytes;
    // "sales=Sales DB" gives the name sales and the description Sales DB. Without an equals sign
    // the whole entry is the name and the description is empty.
    const size_t eq = e.find('=');
    *name = e.substr(0, eq);
    *desc = eq == std::string::npos ? "" : e.substr(eq + 1);
    return true;
}

}  // namespace

SQLRETURN SQL_API SQLDataSources(SQLHENV, SQLUSMALLINT, SQLCHAR *name, SQLSMALLINT max1, SQLSMALLINT *len1,
                                 SQLCHAR *desc, SQLSMALLINT max2, SQLSMALLINT *len2)
{
    std::string n, d;
    if (!next_source(&n, &d)) return SQL_NO_DATA;
    put_text(n, name, max1, len1);
    put_text(d, desc, max2, len2);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDataSourcesW(SQLHENV, SQLUSMALLINT, SQLWCHAR *name, SQLSMALLINT max1, SQLSMALLINT *len1,
                                  SQLWCHAR *desc, SQLSMALLINT max2, SQLSMALLINT *len2)
{
    std::string n, d;
    if (!next_source(&n, &d)) return SQL_NO_DATA;
    put_wide(n, name, max1, len1);
    put_wide(d, desc, max2, len2);
    return SQL_SUCCESS;
}

// ---- statements -----------------------------------------------------------------------------------

namespace {

SQLRETURN run_text(fake_stmt *s, const std::string &sql, const char *name)
{
    note(std::string(name) + " " + sql);
    if (failing("SQLExecDirect")) return fail(&s->diag, "SQLExecDirect");
    // Reached only when the call is not the one to fail, so a failed execution leaves the
    // statement's earlier result as it was.
    start_select(s, sql);
    if (!s->params.empty()) note("  row " + row_text(s, 0));
    return SQL_SUCCESS;
}

std::string arg_text(const SQLCHAR *s, SQLSMALLINT len)
{
    // A null argument is logged as NULL without quotes, which tells it apart from the text 'NULL'.
    if (!s) return "NULL";
    return "'" + narrow(s, len) + "'";
}

std::string arg_wide(const SQLWCHAR *s, SQLSMALLINT len)
{
    if (!s) return "NULL";
    return "'" + wide_arg(s, len) + "'";
}

}  // namespace

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR *text, SQLINTEGER len)
{
    return run_text(static_cast<fake_stmt *>(h), narrow(text, len), "SQLExecDirect");
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR *text, SQLINTEGER len)
{
    return run_text(static_cast<fake_stmt *>(h), wide_arg(text, len), "SQLExecDirectW");
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR *text, SQLINTEGER len)
{
    auto *s = static_cast<fake_stmt *>(h);
    s->prepared = narrow(text, len);
    note("SQLPrepare " + s->prepared);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT h, SQLWCHAR *text, SQLINTEGER len)
{
    auto *s = static_cast<fake_stmt *>(h);
    s->prepared = wide_arg(text, len);
    note("SQLPrepareW " + s->prepared);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT n, SQLSMALLINT, SQLSMALLINT ctype, SQLSMALLINT sqltype,
                                   SQLULEN size, SQLSMALLINT, SQLPOINTER value, SQLLEN length, SQLLEN *ind)
{
    auto *s = static_cast<fake_stmt *>(h);
    fake_param p;
    p.ctype = ctype, p.sqltype = sqltype, p.size = size, p.value = value, p.length = length, p.indicator = ind;
    // Logs a binding only when the parameter is new or its types or size changed, so binding again
    // for each batch does not repeat the line. The count test comes first because indexing the map
    // would create the entry.
    if (!s->params.count(n) || s->params[n].ctype != ctype || s->params[n].sqltype != sqltype ||
        s->params[n].size != size)
        note("SQLBindParameter " + std::to_string(n) + " c=" + std::to_string(ctype) + " sql=" + std::to_string(sqltype) +
             " size=" + std::to_string(size) + " len=" + std::to_string(length));
    // Stored even when nothing was logged, since the value and indicator pointers may have moved.
    s->params[n] = p;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h)
{
    auto *s = static_cast<fake_stmt *>(h);
    std::string line = "SQLExecute rows=" + std::to_string(s->paramset);
    // Only the ends of the batch are logged: a paramset of 3 shows rows 0 and 2, one of 1 shows
    // just the first, and 0 shows neither. The line is written before the failure test, so a
    // failed execute also shows what it was given.
    if (s->paramset > 0) line += " first=" + row_text(s, 0);
    if (s->paramset > 1) line += " last=" + row_text(s, s->paramset - 1);
    note(line);
    if (failing("SQLExecute")) return fail(&s->diag, "SQLExecute");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h)
{
    auto *s = static_cast<fake_stmt *>(h);
    // Closing without an open result is an error, unlike SQLFreeStmt with SQL_CLOSE, which accepts
    // it.
    if (!s->has_result) return SQL_ERROR;
    s->has_result = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR *cat, SQLSMALLINT l1, SQLCHAR *sch, SQLSMALLINT l2, SQLCHAR *tab,
                            SQLSMALLINT l3, SQLCHAR *type, SQLSMALLINT l4)
{
    auto *s = static_cast<fake_stmt *>(h);
    // The search arguments go to the log but do not filter: the result lists all configured
    // tables.
    note("SQLTables " + arg_text(cat, l1) + " " + arg_text(sch, l2) + " " + arg_text(tab, l3) + " " + arg_text(type, l4));
    if (failing("SQLTables")) return fail(&s->diag, "SQLTables");
    s->result = tables_result();
    s->has_result = true;
    s->row = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT h, SQLWCHAR *cat, SQLSMALLINT l1, SQLWCHAR *sch, SQLSMALLINT l2, SQLWCHAR *tab,
                             SQLSMALLINT l3, SQLWCHAR *type, SQLSMALLINT l4)
{
    auto *s = static_cast<fake_stmt *>(h);
    note("SQLTablesW " + arg_wide(cat, l1) + " " + arg_wide(sch, l2) + " " + arg_wide(tab, l3) + " " + arg_wide(type, l4));
    s->result = tables_result();
    s->has_result = true;
    s->row = -1;
    return SQL_SUCCESS;
}

namespace {

// Builds the result from the rows of the columns setting, which passed through parse_result, so
// its first line is taken as a header and gives no row. A later line "age|int" becomes COLUMN_NAME
// age and TYPE_NAME int; the other cells stay empty text.
SQLRETURN start_columns(fake_stmt *s)
{
    fake_result r;
    r.cols = {{"TABLE_CAT", SQL_VARCHAR, 128}, {"TABLE_SCHEM", SQL_VARCHAR, 128}, {"TABLE_NAME", SQL_VARCHAR, 128},
              {"COLUMN_NAME", SQL_VARCHAR, 128}, {"DATA_TYPE", SQL_SMALLINT, 5}, {"TYPE_NAME", SQL_VARCHAR, 128}};
    for (const std::vector<fake_value> &c : st.columns.rows) {
        std::vector<fake_value> row(6);
        row[3] = c.size() > 0 ? c[0] : fake_value{};
        row[5] = c.size() > 1 ? c[1] : fake_value{};
        r.rows.push_back(row);
    }
    s->result = r;
    s->has_result = true;
    s->row = -1;
    return SQL_SUCCESS;
}

}  // namespace

SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR *cat, SQLSMALLINT l1, SQLCHAR *sch, SQLSMALLINT l2, SQLCHAR *tab,
                             SQLSMALLINT l3, SQLCHAR *col, SQLSMALLINT l4)
{
    note("SQLColumns " + arg_text(cat, l1) + " " + arg_text(sch, l2) + " " + arg_text(tab, l3) + " " + arg_text(col, l4));
    return start_columns(static_cast<fake_stmt *>(h));
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT h, SQLWCHAR *cat, SQLSMALLINT l1, SQLWCHAR *sch, SQLSMALLINT l2, SQLWCHAR *tab,
                              SQLSMALLINT l3, SQLWCHAR *col, SQLSMALLINT l4)
{
    note("SQLColumnsW " + arg_wide(cat, l1) + " " + arg_wide(sch, l2) + " " + arg_wide(tab, l3) + " " +
         arg_wide(col, l4));
    return start_columns(static_cast<fake_stmt *>(h));
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT *n)
{
    auto *s = static_cast<fake_stmt *>(h);
    *n = s->has_result ? static_cast<SQLSMALLINT>(s->result.cols.size()) : 0;
    return SQL_SUCCESS;
}

}  // extern "C"

namespace {

// The twins of describe and column attributes differ in how they write the
// name; put writes it.
template <typename Put>
SQLRETURN describe(SQLHSTMT h, SQLUSMALLINT i, SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits,
                   SQLSMALLINT *nullable, Put put)
{
    auto *s = static_cast<fake_stmt *>(h);
    // Column numbers start at 1 in ODBC, and i - 1 below relies on 0 being refused here.
    if (i < 1 || i > s->result.cols.size()) return SQL_ERROR;
    const fake_col &c = s->result.cols[i - 1];
    put(c.name);
    *type = c.type;
    *size = c.size;
    if (digits) *digits = 0;
    // Any cell can be given as null in the configured rows, so no column is declared free of
    // nulls.
    if (nullable) *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

template <typename Put>
SQLRETURN attribute(SQLHSTMT h, SQLUSMALLINT i, SQLUSMALLINT field, SQLLEN *num, Put put)
{
    auto *s = static_cast<fake_stmt *>(h);
    if (i < 1 || i > s->result.cols.size()) return SQL_ERROR;
    const fake_col &c = s->result.cols[i - 1];
    // The type is the one numeric attribute answered; any other field is answered with the
    // column's name through put.
    if (field == SQL_COLUMN_TYPE) {
        if (num) *num = c.type;
        return SQL_SUCCESS;
    }
    return put(c.name);
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT i, SQLCHAR *name, SQLSMALLINT max, SQLSMALLINT *len,
                                 SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits, SQLSMALLINT *nullable)
{
    return describe(h, i, type, size, digits, nullable, [&](const std::string &n) { put_text(n, name, max, len); });
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT i, SQLWCHAR *name, SQLSMALLINT max, SQLSMALLINT *len,
                                  SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits, SQLSMALLINT *nullable)
{
    return describe(h, i, type, size, digits, nullable, [&](const std::string &n) { put_wide(n, name, max, len); });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT i, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                                  SQLSMALLINT *len, SQLLEN *num)
{
    return attribute(h, i, field, num, [&](const std::string &n) { return put_text(n, text, max, len); });
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT h, SQLUSMALLINT i, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT max,
                                   SQLSMALLINT *len, SQLLEN *num)
{
    return attribute(h, i, field, num, [&](const std::string &n) {
        return put_wide(n, static_cast<SQLWCHAR *>(text), static_cast<SQLSMALLINT>(max / 2), len);
    });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT i, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN length,
                             SQLLEN *ind)
{
    auto *s = static_cast<fake_stmt *>(h);
    s->bound[i] = fake_binding{ctype, target, length, ind};
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h)
{
    auto *s = static_cast<fake_stmt *>(h);
    if (!s->has_result) return SQL_ERROR;
    if (failing("SQLFetch")) return fail(&s->diag, "SQLFetch");
    // With two rows, row goes from -1 to 0 and 1, and the third fetch returns SQL_NO_DATA. The row
    // does not move then, so further fetches give the same answer.
    if (s->row + 1 >= static_cast<long>(s->result.rows.size())) return SQL_NO_DATA;
    ++s->row;
    // Offsets belong to the row just left; kept, they would make SQLGetData start in the middle of
    // the new values.
    s->got.clear();
    SQLRETURN r = SQL_SUCCESS;
    for (auto &kv : s->bound) {
        const int col = kv.first;
        const std::vector<fake_value> &row = s->result.rows[static_cast<size_t>(s->row)];
        // A binding beyond the end of this row is passed over, and its buffer and indicator stay
        // as they were.
        if (col < 1 || static_cast<size_t>(col) > row.size()) continue;
        // Bound columns are converted whole, without an offset. One cut value is enough to turn
        // the result of the entire fetch into SQL_SUCCESS_WITH_INFO, while the remaining columns
        // are still filled.
        if (convert(row[static_cast<size_t>(col - 1)], kv.second.ctype, kv.second.target, kv.second.length,
                    kv.second.indicator, nullptr, false) != SQL_SUCCESS)
            r = SQL_SUCCESS_WITH_INFO;
    }
    return r;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN length,
                             SQLLEN *ind)
{
    auto *s = static_cast<fake_stmt *>(h);
    // No row has been fetched yet, and the index below would be negative.
    if (s->row < 0) return SQL_ERROR;
    if (failing("SQLGetData")) return fail(&s->diag, "SQLGetData");
    const std::vector<fake_value> &row = s->result.rows[static_cast<size_t>(s->row)];
    if (col < 1 || col > row.size()) return SQL_ERROR;
    const fake_value &v = row[col - 1];
    const bool pieces = ctype == SQL_C_CHAR || ctype == SQL_C_WCHAR || ctype == SQL_C_BINARY;
    // Fixed-size values keep no offset, so the same cell can be read again with the same answer.
    if (!pieces) return convert(v, ctype, target, length, ind, nullptr, false);
    // A reference into the map, starting at 0 for a column not yet read in this row, so that
    // convert moves the stored offset.
    size_t &got = s->got[col];
    if (got == SIZE_MAX) return SQL_NO_DATA;
    SQLRETURN r = convert(v, ctype, target, length, ind, &got, true);
    // Success means the end of the value was returned, also for null and empty cells, so the next
    // call answers SQL_NO_DATA. A cut leaves the offset where the next piece starts.
    if (r == SQL_SUCCESS) got = SIZE_MAX;
    return r;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT n, SQLCHAR *state, SQLINTEGER *native,
                                SQLCHAR *message, SQLSMALLINT max, SQLSMALLINT *len)
{
    // Each handle holds one diagnostic, so a loop over record numbers ends at 2.
    if (!h || n != 1) return SQL_NO_DATA;
    fake_diag *d = type == SQL_HANDLE_DBC ? &static_cast<fake_dbc *>(h)->diag
                                          : (type == SQL_HANDLE_STMT ? &static_cast<fake_stmt *>(h)->diag : nullptr);
    if (!d || !d->set) return SQL_NO_DATA;
    // A state has five characters, so with its zero it needs the 6 bytes the caller's buffer must
    // have.
    put_text(d->state, state, 6, nullptr);
    if (native) *native = 0;
    return put_text(d->message, message, max, len);
}

SQLRETURN SQL_API SQLError(SQLHENV, SQLHDBC, SQLHSTMT, SQLCHAR *, SQLINTEGER *, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *)
{
    note("SQLError");
    return SQL_NO_DATA;
}

#ifndef FAKE_ODBC_NO_BROWSE
SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *)
{
    note("SQLBrowseConnect");
    return SQL_ERROR;
}
#endif

}  // extern "C"
