// Binding of the driver manager and the calls that choose between its ANSI
// and wide entry points.
#include "kernel/data/odbc/odbc_api.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "platform/dynlib.h"

odbc_session odbc_sess;

namespace {

constexpr const char *ODBC_LIBRARY = "libodbc.so.2";
constexpr const char *ODBC_VENDOR = "unixODBC";

struct entry_slot {
    const char *name;
    void **slot;
};

// The table's slots in binding order.
std::vector<entry_slot> entry_slots(odbc_api_table &t)
{
    std::vector<entry_slot> v;
#define ODBC_SLOT_REF(name) v.push_back({#name, reinterpret_cast<void **>(&t.name)});
    ODBC_ENTRY_POINTS(ODBC_SLOT_REF)
#undef ODBC_SLOT_REF
    return v;
}

}  // namespace

int odbc_bind_functions()
{
    const char *over = std::getenv("KORVA_ODBC_LIB");
    const std::string path = over && *over ? over : ODBC_LIBRARY;
    void *lib = plat_dynlib_open(path.c_str());
    if (!lib) {
        err_print("The ");
        err_print(path);
        err_print(" could not be found on this system.\n");
        err_print(std::string("Contact ") + ODBC_VENDOR + " Support for instructions on how \n");
        err_print("to install the latest version of this DLL.\n\n");
        err_print("Until then, ODBC services will be unavailable.\n");
        return 680;
    }
    odbc_sess.library = lib;
    odbc_sess.library_name = path;
    odbc_sess.api = odbc_api_table{};
    std::vector<entry_slot> slots = entry_slots(odbc_sess.api);
    for (const entry_slot &e : slots) {
        *e.slot = plat_dynlib_symbol(lib, e.name);
        if (!*e.slot) {
            err_print(std::string("The function ") + e.name + " could not be found in " + path + ", \n");
            err_print("therefore, some ODBC services may be unavailable.\n");
            return 680;
        }
    }
    odbc_sess.bound = true;
    return 0;
}

void odbc_library_release()
{
    plat_dynlib_close(odbc_sess.library);
    odbc_sess.library = nullptr;
    odbc_sess.bound = false;
    odbc_sess.library_name.clear();
    odbc_sess.api = odbc_api_table{};
}

SQLRETURN odbc_rc(SQLRETURN r)
{
    odbc_sess.last_rc = r;
    return r;
}

// ---- text ---------------------------------------------------------------------------------------

std::string odbc_cut_utf8(const std::string &s, size_t n)
{
    if (s.size() <= n) return s;
    size_t k = n;
    // Step back over continuation bytes so that no character is split.
    while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    return s.substr(0, k);
}

std::string odbc_buffer_text(const char *buf, size_t size)
{
    const void *z = std::memchr(buf, 0, size);
    return std::string(buf, z ? static_cast<const char *>(z) - buf : size);
}

std::u16string odbc_to_wide(const std::string &s, size_t max_units)
{
    char16_t *w = ustr_to_wide(s.c_str());
    if (!w) return std::u16string();
    std::u16string out(w);
    xfree(w);
    if (out.size() > max_units) {
        size_t k = max_units;
        // A low surrogate never starts a character.
        if (k > 0 && out[k] >= 0xDC00 && out[k] <= 0xDFFF) --k;
        out.resize(k);
    }
    return out;
}

std::string odbc_from_wide(const SQLWCHAR *w, int64_t units, size_t max_bytes)
{
    if (!w) return std::string();
    if (units < 0) {
        units = 0;
        while (w[units]) ++units;
    }
    if (units == 0) return std::string();
    const char16_t *u = reinterpret_cast<const char16_t *>(w);
    int64_t need = ustr_from_wide_n(u, units, nullptr, 0);
    if (need <= 0) return std::string();
    std::string out(static_cast<size_t>(need) + 1, '\0');
    ustr_from_wide_n(u, units, out.data(), static_cast<int64_t>(out.size()));
    out.resize(static_cast<size_t>(need));
    return odbc_cut_utf8(out, max_bytes);
}

// ---- calls ------------------------------------------------------------------------------------

SQLRETURN odbc_alloc_stmt(odbc_conn *c)
{
    return odbc_rc(odbc_sess.api.SQLAllocHandle(SQL_HANDLE_STMT, c->hdbc, &c->hstmt));
}

void odbc_free_stmt(odbc_conn *c)
{
    if (c->hstmt != SQL_NULL_HSTMT) odbc_sess.api.SQLFreeHandle(SQL_HANDLE_STMT, c->hstmt);
    c->hstmt = SQL_NULL_HSTMT;
}

void odbc_close(odbc_conn *c)
{
    odbc_free_stmt(c);
    odbc_sess.api.SQLDisconnect(c->hdbc);
}

SQLRETURN odbc_exec_direct(SQLHSTMT h, const std::string &sql, bool ansi)
{
    if (ansi) {
        std::vector<SQLCHAR> text(sql.begin(), sql.end());
        text.push_back(0);
        return odbc_rc(odbc_sess.api.SQLExecDirect(h, text.data(), SQL_NTS));
    }
    std::u16string w = odbc_to_wide(sql);
    return odbc_rc(odbc_sess.api.SQLExecDirectW(h, reinterpret_cast<SQLWCHAR *>(w.data()), SQL_NTS));
}

SQLRETURN odbc_prepare(SQLHSTMT h, const std::string &sql, bool ansi)
{
    if (ansi) {
        std::vector<SQLCHAR> text(sql.begin(), sql.end());
        text.push_back(0);
        return odbc_rc(odbc_sess.api.SQLPrepare(h, text.data(), SQL_NTS));
    }
    std::u16string w = odbc_to_wide(sql);
    return odbc_rc(odbc_sess.api.SQLPrepareW(h, reinterpret_cast<SQLWCHAR *>(w.data()), SQL_NTS));
}

SQLRETURN odbc_close_cursor(SQLHSTMT h) { return odbc_rc(odbc_sess.api.SQLCloseCursor(h)); }

SQLRETURN odbc_num_cols(SQLHSTMT h, SQLSMALLINT *n)
{
    *n = 0;
    return odbc_rc(odbc_sess.api.SQLNumResultCols(h, n));
}

SQLRETURN odbc_fetch(SQLHSTMT h) { return odbc_rc(odbc_sess.api.SQLFetch(h)); }

SQLRETURN odbc_describe_col(SQLHSTMT h, int col, bool ansi, size_t name_max, std::string *name,
                            SQLSMALLINT *type, SQLULEN *size)
{
    SQLSMALLINT len = 0, digits = 0, nullable = 0;
    *type = 0;
    *size = 0;
    SQLRETURN r;
    if (ansi) {
        std::vector<SQLCHAR> buf(name_max + 1, 0);
        r = odbc_rc(odbc_sess.api.SQLDescribeCol(h, static_cast<SQLUSMALLINT>(col), buf.data(),
                                                 static_cast<SQLSMALLINT>(buf.size()), &len, type, size,
                                                 &digits, &nullable));
        *name = odbc_cut_utf8(odbc_buffer_text(reinterpret_cast<char *>(buf.data()), buf.size()), name_max);
    } else {
        std::vector<SQLWCHAR> buf(name_max + 1, 0);
        r = odbc_rc(odbc_sess.api.SQLDescribeColW(h, static_cast<SQLUSMALLINT>(col), buf.data(),
                                                  static_cast<SQLSMALLINT>(buf.size()), &len, type, size,
                                                  &digits, &nullable));
        buf.back() = 0;
        *name = odbc_from_wide(buf.data(), -1, name_max);
    }
    return r;
}

bool odbc_info_text(SQLHDBC h, SQLUSMALLINT type, std::string *out)
{
    char buf[5300] = {};
    SQLSMALLINT len = 0;
    SQLRETURN r = odbc_rc(odbc_sess.api.SQLGetInfo(h, type, buf, sizeof buf, &len));
    out->clear();
    if (!odbc_ok(r)) return false;
    *out = odbc_buffer_text(buf, sizeof buf);
    return true;
}
