// odbc insert: observations of the dataset into a table of a data source,
// after the table is optionally created or emptied. Values travel as
// parameters: one prepared INSERT executed per observation or per block of
// 1,000 inside one transaction, or, under old versions, one INSERT text per
// observation with the numbers as literals. Only the Excel and dBASE
// drivers, which take no parameters there, get the strings as literals too.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/odbc/odbc_cmd.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_sql_build.h"
#include "kernel/data/odbc/odbc_subcmds.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Sizes the arrays of bind_block_params and is also the parameter set size in insert_block. The
// two must agree, because the driver reads that many elements from each array on one execute.
constexpr int64_t BLOCK_ROWS = 1000;

// The longest strL value of variable v among the observations of the
// sample of sc (all when sc is null); stops at the first longer than a
// nonzero limit and returns its length.
int64_t strl_max_len(syntax_ctx *sc, int v, int64_t limit)
{
    dsa_store *s = dsa_sys.cur;
    // Variables are numbered from 1 and the type array from 0. A variable that is not strL gives
    // 0.
    if (!s || s->typ[v - 1] != ST_STRL) return 0;
    uint64_t r1 = 1, r2 = dsa_nobs(s);
    if (sc && sc->has_in) {
        // Both bounds are clamped before the unsigned cast, as a negative number would turn into a
        // huge one. A last of -5 becomes 0, so the loop does not run.
        r1 = static_cast<uint64_t>(std::max<int64_t>(sc->first, 1));
        r2 = std::min<uint64_t>(r2, static_cast<uint64_t>(std::max<int64_t>(sc->last, 0)));
    }
    int64_t best = 0;
    for (uint64_t r = r1; r <= r2; ++r) {
        if (sc && sc->has_if && sc->if_expr &&
            expr_eval_obs(sc, sc->if_expr, static_cast<int64_t>(r)) == 0)
            continue;
        Dsablob *n = dsa_get_strl_cell(s, v, r);
        // A strL cell without a stored object adds nothing to the maximum.
        if (!n) continue;
        int64_t len = gso_text_len(n->rec->GSOtype, n->rec->GSOstorlen);
        // With a limit, one value above it settles the question, so the result is then that
        // value's length and not necessarily the maximum.
        if (limit && len > limit) return len;
        best = std::max(best, len);
    }
    return best;
}

constexpr size_t WIDE_STR_UNITS = 2046;   // a str# value in UTF-16 units

struct insert_options {
    bool create = false, overwrite = false, quoted = false, sqlshow = false, block = false;
    std::string table;
};

// One command's work: the connection, the options, the columns, the
// parsed sample, and what a failure needs to be reported and undone.
struct insert_job {
    // Filled by odbc_insert, which parses the options and builds the columns before it connects.
    // The driver kinds and the mode are known only after connecting.
    odbc_conn *c = nullptr;
    insert_options opt;
    // In the order of the variable list. The column names, the values and the parameter numbers of
    // the INSERT all follow this order.
    std::vector<odbc_insert_column> cols;
    syntax_ctx *sx = nullptr;
    odbc_driver_kinds kinds;
    bool ansi = false;
    // True from the moment autocommit is turned off until the commit succeeds. If it is still true
    // after a failure, odbc_insert rolls back.
    bool autocommit_off = false;
    SQLSMALLINT failed_handle = SQL_HANDLE_STMT;  // whose diagnostics explain a failure
};

// One parameter: its buffers stay where they were bound.
struct param_rec {
    // SQLBindParameter keeps the address of this field and of the value, and the driver reads both
    // at execute time. The vector of records must therefore not grow or move between binding and
    // executing.
    SQLLEN indicator = 0;
    SQLINTEGER int_value = 0;
    // Serves both int and byte variables.
    SQLSMALLINT short_value = 0;
    double double_value = 0;
    std::vector<char> buf;
};

// Tests only the if condition. The in range is kept by the callers, whose loops run from first to
// last.
bool obs_selected(const insert_job &j, int64_t obs)
{
    return !j.sx->has_if || expr_eval_obs(j.sx, j.sx->if_expr, obs) != 0;
}

// The bytes of a string cell (a str# field or a strL value).
std::string cell_bytes(int v, int64_t obs, bool *binary)
{
    int64_t len = 0;
    bool bin = false;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, v, static_cast<uint64_t>(obs), &len, &bin);
    if (binary) *binary = bin;
    // Built with an explicit length, so zero bytes inside a binary value are kept. A null pointer
    // gives an empty string.
    return std::string(p ? p : "", p ? static_cast<size_t>(len) : 0);
}

// A number cell as a double; false for a missing value.
bool cell_number(storage_type t, int v, int64_t obs, double *x)
{
    // The missing test is made on the stored type, before the type is lost in the double. x is set
    // even for a missing value, so callers must go by the return value.
    const dsa_store *s = dsa_sys.cur;
    const uint64_t r = static_cast<uint64_t>(obs);
    switch (t) {
    case ST_DOUBLE:
        *x = dsa_get_double(s, v, r);
        return !double_is_missing(*x);
    case ST_FLOAT: {
        float f = dsa_get_float(s, v, r);
        *x = f;
        return !float_is_missing(f);
    }
    case ST_LONG: {
        int32_t l = dsa_get_long(s, v, r);
        *x = l;
        return !long_is_missing(l);
    }
    case ST_INT: {
        int16_t i = dsa_get_int(s, v, r);
        *x = i;
        return !int_is_missing(i);
    }
    // Takes everything not listed above as a byte, so callers have to check is_number first.
    default: {
        int8_t b = dsa_get_byte(s, v, r);
        *x = b;
        return !byte_is_missing(b);
    }
    }
}

bool is_number(storage_type t) { return storage_type_is_numeric(t); }

// Whether a strL variable holds a binary value among the observations of
// the in range.
bool strl_has_binary(const insert_job &j, int v)
{
    // Covers the whole in range without looking at the if condition, and stops at the first binary
    // value. The answer decides the type of the column as a whole.
    for (int64_t obs = j.sx->first; obs <= j.sx->last; ++obs) {
        bool binary = false;
        cell_bytes(v, obs, &binary);
        if (binary) return true;
    }
    return false;
}

// Copies a text into a wide parameter buffer of units + 1 units.
void put_wide(std::vector<char> *buf, const std::string &text, size_t units)
{
    std::u16string w = odbc_to_wide(text, units);
    // Zeroing the buffer and copying at most its size less 2 bytes leaves a terminating unit. A
    // buffer of 12 bytes thus takes at most 5 units.
    std::memset(buf->data(), 0, buf->size());
    std::memcpy(buf->data(), w.data(), std::min(w.size() * 2, buf->size() - 2));
}

int exec_checked(insert_job &j, const std::string &sql, bool ansi)
{
    // A cursor left open by an earlier statement would block the next one on the same handle.
    odbc_close_cursor(j.c->hstmt);
    SQLRETURN r = odbc_exec_direct(j.c->hstmt, sql, ansi);
    // SQL_NO_DATA is a success here: a DELETE on an empty table affects no rows and may return it.
    return odbc_ok(r) || r == SQL_NO_DATA ? 0 : 682;
}

// CREATE TABLE or DELETE FROM before the rows, when asked for.
int prepare_table(insert_job &j, bool ansi)
{
    // With neither option the table is left as it is and the rows are added to it.
    if (!j.opt.create && !j.opt.overwrite) return 0;
    const std::string sql = j.opt.create ? odbc_sql_create(j.opt.table, j.cols, j.kinds, j.ansi)
                                         : odbc_sql_delete(j.opt.table);
    odbc_text("\n");
    if (j.opt.sqlshow) odbc_text(sql + "\n");
    return exec_checked(j, sql, ansi);
}

// ---- the statement-per-row form ---------------------------------------------------------------

int insert_per_row(insert_job &j)
{
    // This form sends its SQL through the ANSI call whatever mode the session is in.
    if (int rc = prepare_table(j, true)) return rc;
    // When set, strings are written into the statement text and nothing is bound.
    const bool literal = j.kinds.dbase_excel;
    std::vector<param_rec> params;
    for (int64_t obs = j.sx->first; obs <= j.sx->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        if (!obs_selected(j, obs)) continue;
        // One entry per column, in column order: a literal, NULL or a "?" whose data waits in
        // params.
        std::vector<std::string> values;
        params.clear();
        params.reserve(j.cols.size());
        for (const odbc_insert_column &col : j.cols) {
            if (is_number(col.type)) {
                double x = 0;
                // A missing number becomes the bare word NULL, also when quoted is in effect.
                if (!cell_number(col.type, col.var, obs, &x))
                    values.push_back("NULL");
                else if (col.type == ST_DOUBLE || col.type == ST_FLOAT)
                    values.push_back(odbc_sql_number(x, j.opt.quoted));
                else
                    values.push_back(odbc_sql_integer(static_cast<long>(x), j.opt.quoted));
                continue;
            }
            bool binary = false;
            std::string text = cell_bytes(col.var, obs, &binary);
            if (literal) {
                // A binary value has no literal form here and is sent as an empty string.
                values.push_back(binary ? "''" : odbc_sql_string(text));
                continue;
            }
            values.push_back("?");
            param_rec p;
            p.buf.assign(text.begin(), text.end());
            // The terminator goes with SQL_NTS for text. Binary data may contain zero bytes, so
            // its true length goes into the indicator instead.
            p.buf.push_back('\0');
            p.indicator = binary ? static_cast<SQLLEN>(text.size()) : SQL_NTS;
            params.push_back(std::move(p));
        }
        // Bound only once every buffer has its final place.
        SQLUSMALLINT n = 0;
        // k and n advance only for columns that have a marker. For a string, a double and a strL
        // the values are "?", a number and "?", so params[0] and params[1] are bound as parameters
        // 1 and 2.
        size_t k = 0;
        for (const odbc_insert_column &col : j.cols) {
            if (is_number(col.type) || literal) continue;
            param_rec &p = params[k++];
            // The indicator doubles as the type flag: SQL_NTS is negative, while a binary length
            // is zero or more.
            const bool binary = p.indicator != SQL_NTS;
            // An empty string has only its terminator in the buffer, which would give size 0, so 1
            // is used instead.
            const SQLULEN size = std::max<SQLULEN>(1, p.buf.size() - 1);
            SQLRETURN r = odbc_rc(odbc_sess.api.SQLBindParameter(
                j.c->hstmt, ++n, SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
                binary ? SQL_LONGVARBINARY : (col.type == ST_STRL ? SQL_LONGVARCHAR : SQL_VARCHAR), size, 0,
                p.buf.data(), static_cast<SQLLEN>(p.buf.size()), &p.indicator));
            if (!odbc_ok(r)) return 682;
        }
        const std::string sql = odbc_sql_insert(j.opt.table, j.cols, values);
        if (j.opt.sqlshow) odbc_text(sql + "\n");
        if (int rc = exec_checked(j, sql, true)) return rc;
    }
    return 0;
}

// ---- the parameterised form -------------------------------------------------------------------

// The longest strL value of a variable over the observations to send.
size_t strl_longest(insert_job &j, int v)
{
    // The limit of 0 means no early stop, so the true maximum over the selected observations comes
    // back.
    int64_t m = strl_max_len(j.sx, v, 0);
    return m > 0 ? static_cast<size_t>(m) : 0;
}

int bind_row_params(insert_job &j, std::vector<param_rec> *params)
{
    // The vector gets its final size before any address in it is handed to the driver.
    params->assign(j.cols.size(), param_rec{});
    // Each column is bound once for the whole command. fill_row_params then changes the contents
    // behind the same addresses before each execute.
    for (size_t i = 0; i < j.cols.size(); ++i) {
        const odbc_insert_column &col = j.cols[i];
        param_rec &p = (*params)[i];
        SQLSMALLINT ctype, sqltype;
        SQLULEN size = 0;
        SQLPOINTER value;
        SQLLEN buflen = 0;
        switch (col.type) {
        case ST_DOUBLE:
        case ST_FLOAT:
            ctype = SQL_C_DOUBLE, sqltype = SQL_DOUBLE, value = &p.double_value;
            break;
        case ST_LONG:
            ctype = SQL_C_SLONG, sqltype = SQL_INTEGER, value = &p.int_value;
            break;
        // A byte has no case of its own and travels as a 16-bit integer.
        case ST_INT:
        case ST_BYTE:
            ctype = SQL_C_SSHORT, sqltype = SQL_SMALLINT, value = &p.short_value;
            break;
        default: {
            size_t chars;
            if (col.type == ST_STRL) {
                // The buffer must hold the longest value, since it is not resized later. If all
                // values are empty, it still gets one character.
                chars = std::max<size_t>(1, strl_longest(j, col.var));
                if (col.binary) {
                    ctype = SQL_C_BINARY, sqltype = SQL_LONGVARBINARY;
                } else if (j.ansi) {
                    ctype = SQL_C_CHAR, sqltype = SQL_LONGVARCHAR;
                } else {
                    ctype = SQL_C_WCHAR, sqltype = SQL_WLONGVARCHAR;
                }
            } else {
                // For a str# variable the storage type number is itself the width.
                chars = col.type;
                if (j.ansi) {
                    ctype = SQL_C_CHAR, sqltype = SQL_CHAR;
                } else {
                    ctype = SQL_C_WCHAR, sqltype = SQL_WCHAR;
                }
            }
            size = chars;
            try {
                // One more character than the value needs, for the terminator: width 5 gives 6
                // bytes in ANSI mode and 12 as UTF-16.
                p.buf.assign(ctype == SQL_C_WCHAR ? 2 * (chars + 1) : chars + 1, '\0');
            } catch (const std::bad_alloc &) {
                return err_report(909);
            }
            value = p.buf.data();
            buflen = static_cast<SQLLEN>(p.buf.size());
        }
        }
        SQLRETURN r = odbc_rc(odbc_sess.api.SQLBindParameter(j.c->hstmt, static_cast<SQLUSMALLINT>(i + 1),
                                                             SQL_PARAM_INPUT, ctype, sqltype, size, 0, value,
                                                             buflen, &p.indicator));
        if (!odbc_ok(r)) return 682;
    }
    return 0;
}

// Writes one observation into the buffers bound by bind_row_params. They are overwritten in place
// and must not be resized, because the driver still holds their addresses.
void fill_row_params(insert_job &j, std::vector<param_rec> *params, int64_t obs)
{
    for (size_t i = 0; i < j.cols.size(); ++i) {
        const odbc_insert_column &col = j.cols[i];
        param_rec &p = (*params)[i];
        if (is_number(col.type)) {
            double x = 0;
            const bool present = cell_number(col.type, col.var, obs, &x);
            // For fixed-size numbers the driver needs the indicator only to recognize a null. The
            // value stored beside SQL_NULL_DATA is ignored.
            p.indicator = present ? 0 : SQL_NULL_DATA;
            if (col.type == ST_DOUBLE || col.type == ST_FLOAT) p.double_value = x;
            else if (col.type == ST_LONG) p.int_value = static_cast<SQLINTEGER>(x);
            else p.short_value = static_cast<SQLSMALLINT>(x);
            continue;
        }
        bool binary = false;
        const std::string text = cell_bytes(col.var, obs, &binary);
        // Goes by the column and not by this value, because the C type was bound once for all
        // rows. A text value in a binary column is sent as bytes with its length.
        if (col.type == ST_STRL && col.binary) {
            const size_t n = std::min(text.size(), p.buf.size());
            std::memcpy(p.buf.data(), text.data(), n);
            p.indicator = static_cast<SQLLEN>(n);
        } else if (j.ansi) {
            const size_t n = std::min(text.size(), p.buf.size() - 1);
            std::memcpy(p.buf.data(), text.data(), n);
            p.buf[n] = '\0';
            p.indicator = SQL_NTS;
        } else {
            // A strL buffer was sized from the longest value in UTF-8 bytes, and UTF-16 never
            // needs more units than that: a two-byte letter is one unit, a four-byte character
            // two. For str# put_wide cuts to the buffer.
            put_wide(&p.buf, text, col.type == ST_STRL ? p.buf.size() / 2 - 1 : WIDE_STR_UNITS);
            p.indicator = SQL_NTS;
        }
    }
}

// Column-wise arrays of 1,000 rows for the block insert.
struct block_param {
    // Filled for double and float columns only. fill_block_row takes an empty vector here as the
    // sign that a numeric column uses ints.
    std::vector<double> doubles;
    std::vector<SQLINTEGER> ints;
    // The rows lie end to end at a fixed distance, which is why only str# columns fit this form.
    std::vector<char> texts;
    size_t element = 0;   // bytes of one text element
    // One per row, since each row can be null on its own.
    std::vector<SQLLEN> indicators;
};

int bind_block_params(insert_job &j, std::vector<block_param> *params)
{
    try {
        // Sized before binding, for the same reason as in bind_row_params: the addresses must hold
        // until the last execute.
        params->assign(j.cols.size(), block_param{});
        for (size_t i = 0; i < j.cols.size(); ++i) {
            const odbc_insert_column &col = j.cols[i];
            block_param &p = (*params)[i];
            p.indicators.assign(BLOCK_ROWS, 0);
            SQLSMALLINT ctype, sqltype;
            SQLULEN size = 0;
            SQLPOINTER value;
            SQLLEN buflen = 0;
            if (col.type == ST_DOUBLE || col.type == ST_FLOAT) {
                p.doubles.assign(BLOCK_ROWS, 0);
                ctype = SQL_C_DOUBLE, sqltype = SQL_DOUBLE, value = p.doubles.data();
            } else if (is_number(col.type)) {
                p.ints.assign(BLOCK_ROWS, 0);
                // Byte, int and long share one 32-bit C array, and only the SQL type tells the
                // driver which column type is meant.
                ctype = SQL_C_SLONG, sqltype = col.type == ST_LONG ? SQL_INTEGER : SQL_SMALLINT;
                value = p.ints.data();
            } else {
                const size_t w = col.type;
                // Width 5 gives elements of 6 bytes in ANSI mode and 12 as UTF-16, terminator
                // included.
                p.element = j.ansi ? w + 1 : 2 * w + 2;
                p.texts.assign(p.element * BLOCK_ROWS, '\0');
                ctype = j.ansi ? SQL_C_CHAR : SQL_C_WCHAR;
                sqltype = j.ansi ? SQL_CHAR : SQL_WCHAR;
                size = w;
                value = p.texts.data();
                // For character arrays the driver uses this length as the step from one row to the
                // next, so it must equal the element size used in fill_block_row.
                buflen = static_cast<SQLLEN>(p.element);
            }
            SQLRETURN r = odbc_rc(odbc_sess.api.SQLBindParameter(j.c->hstmt, static_cast<SQLUSMALLINT>(i + 1),
                                                                 SQL_PARAM_INPUT, ctype, sqltype, size, 0, value,
                                                                 buflen, p.indicators.data()));
            if (!odbc_ok(r)) return 682;
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

// Writes one observation into position row, counted from 0, of the bound arrays.
void fill_block_row(insert_job &j, std::vector<block_param> *params, size_t row, int64_t obs)
{
    for (size_t i = 0; i < j.cols.size(); ++i) {
        const odbc_insert_column &col = j.cols[i];
        block_param &p = (*params)[i];
        if (is_number(col.type)) {
            double x = 0;
            const bool present = cell_number(col.type, col.var, obs, &x);
            p.indicators[row] = present ? 0 : SQL_NULL_DATA;
            if (!p.doubles.empty()) p.doubles[row] = x;
            else p.ints[row] = static_cast<SQLINTEGER>(x);
            continue;
        }
        // With elements of 12 bytes, row 3 starts at byte 36.
        char *e = p.texts.data() + row * p.element;
        // The arrays are reused for each block, so without this a short value would be followed by
        // the tail of an older, longer one.
        std::memset(e, 0, p.element);
        const std::string text = cell_bytes(col.var, obs, nullptr);
        if (j.ansi) {
            std::memcpy(e, text.data(), std::min(text.size(), p.element - 1));
        } else {
            std::u16string w = odbc_to_wide(text, col.type);
            std::memcpy(e, w.data(), std::min(w.size() * 2, p.element - 2));
        }
        p.indicators[row] = SQL_NTS;
    }
}

int set_paramset_size(insert_job &j, SQLULEN n)
{
    // This attribute takes the number itself in the pointer argument, not the address of a number.
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLSetStmtAttr(j.c->hstmt, SQL_ATTR_PARAMSET_SIZE,
                                                       reinterpret_cast<SQLPOINTER>(n), 0));
    return odbc_ok(r) ? 0 : 682;
}

int execute(insert_job &j)
{
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLExecute(j.c->hstmt));
    return odbc_ok(r) || r == SQL_NO_DATA ? 0 : 682;
}

// Runs through the sample twice: first to count the selected observations, then to fill and send
// them in full blocks and one shorter remainder.
int insert_block(insert_job &j)
{
    std::vector<block_param> params;
    if (int rc = bind_block_params(j, &params)) return rc;
    if (int rc = set_paramset_size(j, BLOCK_ROWS)) return rc;
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLSetStmtAttr(j.c->hstmt, SQL_ATTR_PARAM_BIND_TYPE,
                                                       reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0));
    if (!odbc_ok(r)) return 682;
    int64_t count = 0;
    for (int64_t obs = j.sx->first; obs <= j.sx->last; ++obs)
        if (obs_selected(j, obs)) ++count;
    // For 2,350 selected observations, full is 2 and rest is 350.
    const int64_t full = count / BLOCK_ROWS;
    const int64_t rest = count - full * BLOCK_ROWS;
    // Captured by reference in fill, so each call continues where the previous block stopped.
    int64_t obs = j.sx->first;
    // Fills rows 0 .. n-1 from the next observations that are sent.
    auto fill = [&](int64_t n) {
        // The loop ends on rows filled, not on the end of the sample, so n must not exceed the
        // selected observations still ahead. full and rest are taken from count for that reason.
        for (int64_t row = 0; row < n; ++obs) {
            if (!obs_selected(j, obs)) continue;
            fill_block_row(j, &params, static_cast<size_t>(row++), obs);
        }
    };
    for (int64_t b = 0; b < full; ++b) {
        if (int rc = interp_poll_break()) return rc;
        fill(BLOCK_ROWS);
        if (int rc = execute(j)) return rc;
    }
    // An exact multiple of the block size is finished here, as is a sample with nothing selected.
    if (rest == 0) return 0;
    // Without the smaller set size the driver would also send the rows beyond rest, which still
    // hold values of the previous block or zeros.
    if (int rc = set_paramset_size(j, static_cast<SQLULEN>(rest))) return rc;
    fill(rest);
    return execute(j);
}

int insert_params(insert_job &j)
{
    bool has_strl = false;
    for (const odbc_insert_column &col : j.cols) has_strl = has_strl || col.type == ST_STRL;
    // A strL has no fixed width from which to size the array elements, so the command goes on row
    // by row.
    if (j.opt.block && has_strl) {
        odbc_kmcl("{text}{cmd:block} option ignored.  {cmd:block} cannot be used with strL data types.\n");
        odbc_text("\n");
        j.opt.block = false;
    }
    // Runs before autocommit is turned off, so it is not part of the transaction that holds the
    // rows.
    if (int rc = prepare_table(j, j.ansi)) return rc;
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLSetConnectAttr(
        j.c->hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_NTS));
    if (!odbc_ok(r)) {
        // The failed call was made on the connection, so its diagnostics must be read from that
        // handle and not from the statement.
        j.failed_handle = SQL_HANDLE_DBC;
        return 682;
    }
    // From here on each failure or break must end in a rollback, which odbc_insert does when it
    // sees this flag.
    j.autocommit_off = true;
    // One marker per column, prepared once. The rows then differ only in the contents of the bound
    // buffers.
    const std::string sql = odbc_sql_insert(j.opt.table, j.cols, std::vector<std::string>(j.cols.size(), "?"));
    if (j.opt.sqlshow) odbc_text(sql + "\n");
    if (!odbc_ok(odbc_prepare(j.c->hstmt, sql, j.ansi))) return 682;
    if (j.opt.block) {
        if (int rc = insert_block(j)) return rc;
    } else {
        // Declared outside the loop, so the bound buffers outlive each execute that reads them.
        std::vector<param_rec> params;
        if (int rc = bind_row_params(j, &params)) return rc;
        for (int64_t obs = j.sx->first; obs <= j.sx->last; ++obs) {
            if (int rc = interp_poll_break()) return rc;
            if (!obs_selected(j, obs)) continue;
            fill_row_params(j, &params, obs);
            if (int rc = execute(j)) return rc;
        }
    }
    r = odbc_rc(odbc_sess.api.SQLEndTran(SQL_HANDLE_DBC, j.c->hdbc, SQL_COMMIT));
    if (!odbc_ok(r)) {
        j.failed_handle = SQL_HANDLE_DBC;
        return 682;
    }
    // Cleared only after the commit has succeeded, so a failed commit is rolled back too.
    j.autocommit_off = false;
    return 0;
}

}  // namespace

int odbc_insert(odbc_conn *c, char *work)
{
    // An empty dataset gets its message but returns 0, whereas one without variables is an error.
    if (dsa_sys.mirror.N == 0) {
        err_report(2000);
        return 0;
    }
    if (dsa_sys.mirror.K == 0) return err_report(111);
    syntax_ctx *sx = &syntax_global;
    sx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sx)) return rc;

    insert_job j;
    j.c = c;
    j.sx = sx;
    parse_ctx tok{};
    j.opt.create = opt_switch(&tok, sx, "create", 2, 0) != 0;
    j.opt.overwrite = opt_switch(&tok, sx, "overwrite", 4, 0) != 0;
    // Kept only for the conflict check below, since adding rows is what happens anyway without
    // create and overwrite.
    const bool insert = opt_switch(&tok, sx, "insert", 3, 0) != 0;
    j.opt.quoted = opt_switch(&tok, sx, "quoted", 1, 0) != 0;
    j.opt.sqlshow = opt_switch(&tok, sx, "sqlshow", 3, 0) != 0;
    j.opt.block = opt_switch(&tok, sx, "block", 5, 0) != 0;
    if (!opt_string_arg(&tok, sx, "as", 2, work, static_cast<int>(mac_capacity()), 500)) return 9710;
    const std::vector<std::string> as_names = odbc_split_names(work);
    if ((j.opt.create && (j.opt.overwrite || insert)) || (insert && j.opt.overwrite)) {
        odbc_error("create, overwrite, and insert are mutually exclusive options\n");
        return 198;
    }
    char table[ODBC_TABLE_MAX + 1];
    if (!opt_string_arg(&tok, sx, "table", 1, table, sizeof table, 1)) return 9710;
    // Taken before the later option lookups. It counts from 1, hence the - 1 when the flag is set
    // below.
    const int table_option = interp.opt_last_matched;
    j.opt.table = table;
    // A table name goes into the statements as given (so that names the
    // user quotes or brackets keep working), but never one that would end
    // the statement.
    if (table_option && !odbc_bare_name_ok(j.opt.table)) sx->option_flags[table_option - 1] = OPT_SEEN;
    bool gave_dsn = false, gave_conn = false;
    if (int rc = odbc_source_options(&tok, sx, &gave_dsn, &gave_conn)) return rc;
    if (j.opt.table.empty()) {
        odbc_error("table() is required.\n");
        return 198;
    }
    if (int rc = odbc_check_source(gave_dsn, gave_conn, false)) return rc;
    if (int rc = odbc_dialog_option(&tok, sx, &odbc_sess.params)) return rc;
    if (int rc = opt_report_leftover(&tok, sx)) return rc;
    if (sx->var_count > ODBC_COLUMNS_MAX) return err_report(103);
    // Clipped to the dataset before strl_has_binary and the insert loops use it as their upper
    // bound.
    if (sx->last > static_cast<int64_t>(dsa_sys.mirror.N)) sx->last = static_cast<int64_t>(dsa_sys.mirror.N);

    std::vector<std::string> var_names;
    for (int i = 0; i < sx->var_count; ++i) var_names.push_back(dsa_slot(dsa_sys.cur->nam, sx->varlist[i] - 1));
    const std::vector<std::string> names = odbc_column_names(as_names, var_names);
    for (int i = 0; i < sx->var_count; ++i) {
        odbc_insert_column col;
        col.var = sx->varlist[i];
        col.type = dsa_sys.cur->typ[col.var - 1];
        col.name = names[static_cast<size_t>(i)];
        // Settled before connecting, because both the CREATE TABLE text and the parameter types
        // are built from the columns.
        if (col.type == ST_STRL) col.binary = strl_has_binary(j, col.var);
        j.cols.push_back(col);
    }

    if (int rc = odbc_connect(c)) return rc;
    // Copied after connecting, as are the driver kinds, which are asked of the open connection.
    j.ansi = odbc_sess.ansi;
    j.kinds.dbase_excel = odbc_is_dbase_excel(*c);
    j.kinds.sqlserver = odbc_is_sqlserver(*c);
    j.kinds.oracle_db2 = odbc_is_oracle_db2(*c);
    j.kinds.access = odbc_is_access(*c);
    const bool per_row = interp.version < 1100 || j.kinds.dbase_excel;
    // Only insert_params opens a transaction. After insert_per_row autocommit_off is still false,
    // so no rollback follows.
    int rc = per_row ? insert_per_row(j) : insert_params(j);
    if (rc) {
        // The diagnostics are read before the rollback, because a further ODBC call on a handle
        // replaces what it has to report.
        if (j.failed_handle == SQL_HANDLE_DBC)
            odbc_diagnostics(SQL_HANDLE_DBC, c->hdbc);
        else
            odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
        // The rows sent so far are not kept.
        if (j.autocommit_off) odbc_sess.api.SQLEndTran(SQL_HANDLE_DBC, c->hdbc, SQL_ROLLBACK);
    }
    // Reached on success and on failure alike once the connection is open, and after any rollback.
    odbc_close(c);
    return rc;
}
