// Cells, variables and observations of a dataset store for the Java
// toolkit.
#include "kernel/java/jdata.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// A message of these back ends: error style, only with debug on.
int dbg(const char *text, int rc)
{
    // Only the message depends on the debug setting; rc comes back unchanged, so callers can
    // return the result directly.
    if (interp.debug) {
        interp.output_level = 3;
        disp_text(text);
        disp_newline();
    }
    return rc;
}

// Variables and observations count from 1, while the type array and name slots count from 0, hence
// the j - 1 used throughout. The test for 1 comes before the cast, which would turn a negative
// number into a large one.
bool var_ok(const dsa_store *s, int j) { return j >= 1 && (uint32_t)j <= s->K; }
bool obs_ok(const dsa_store *s, int64_t i) { return i >= 1 && (uint64_t)i <= dsa_nobs(s); }
bool is_current(const dsa_store *s) { return s == dsa_sys.cur; }

void count_value_change()
{
    int32_t &c = data_change_counters.counter[FORMAT_CHANGE_COUNTER];
    // Wraps from 32767 to 1 and not to 0, so a counter that has once moved does not return to 0
    // here.
    c = c >= 32767 ? 1 : c + 1;
}

// The bytes of a strL value as stored: a text with its trailing NUL.
struct strl_bytes {
    // Points into the store and is not a copy. For a text, size counts a NUL that data need not
    // hold, so the last byte has to be supplied and not read.
    const char *data;
    int64_t size;
    bool binary;
};
strl_bytes strl_of(const dsa_store *s, int j, int64_t i)
{
    int64_t len = 0;
    bool binary = false;
    const char *p = dsa_str_cell_bytes(s, j, (uint64_t)i, &len, &binary);
    // The text "abc" has len 3 and size 4; three binary bytes have size 3. A null cell becomes an
    // empty text of size 1.
    return {p ? p : "", binary ? len : len + 1, binary};
}

// The checks shared by the strL operations: variable, type, observation.
int check_strl(const dsa_store *s, int j, int64_t i)
{
    // The variable is checked before its type, because the type lookup indexes by j.
    if (!var_ok(s, j))
        return dbg("var out of range", 198);
    if (s->typ[j - 1] != ST_STRL)
        return dbg("type mismatch", 109);
    if (!obs_ok(s, i))
        return dbg("obs out of range", 198);
    return 0;
}

}  // namespace

// There is no return code, so a null store, a bad position and a string variable all answer with
// the missing value dsa_missing_k(0).
double jdata_get_num(const dsa_store *s, int j, int64_t i)
{
    if (!s || !var_ok(s, j) || !obs_ok(s, i) || !storage_type_is_numeric(s->typ[j - 1]))
        return dsa_missing_k(0);
    return dsa_cell_number(s->typ[j - 1], dsa_cell_at(s, j, (uint64_t)i));
}

// On success *out is a malloc buffer that the caller frees. *out can also be null with code 0, for
// a binary strL, so the pointer has to be tested as well as the code.
int jdata_get_str(const dsa_store *s, int j, int64_t i, char **out)
{
    *out = nullptr;
    if (!var_ok(s, j))
        return dbg("var out of range", 198);
    const storage_type t = s->typ[j - 1];
    if (!storage_type_is_str(t) && t != ST_STRL)
        return dbg("type mismatch", 109);
    if (!obs_ok(s, i))
        return dbg("obs out of range", 198);
    if (t != ST_STRL) {
        // A fixed string type's number is its width, and jdata_store_str turns to strL from 2046
        // bytes on, so 2048 bytes hold the widest text of 2045 and its NUL.
        char *b = static_cast<char *>(std::malloc(2048));
        if (!b)
            return interp.debug ? err_report(909) : 909;
        dsa_get_str(s, j, (uint64_t)i, b);
        *out = b;
        return 0;
    }
    const strl_bytes v = strl_of(s, j, i);
    if (v.binary) {
        dbg("strL (binary)", 0);
        return 0;
    }
    const size_t n = (size_t)(v.size - 1);
    char *b = static_cast<char *>(std::malloc(n + 1));
    if (!b)
        return interp.debug ? err_report(909) : 909;
    std::memcpy(b, v.data, n);
    b[n] = '\0';
    *out = b;
    return 0;
}

int jdata_is_strl_binary(const dsa_store *s, int j, int64_t i, bool *binary)
{
    *binary = false;
    if (int rc = check_strl(s, j, i))
        return rc;
    *binary = strl_of(s, j, i).binary;
    return 0;
}

// The size includes a text's NUL: "abc" answers 4, the same three bytes stored as binary answer 3.
int jdata_strl_size(const dsa_store *s, int j, int64_t i, int64_t *size)
{
    *size = 0;
    if (int rc = check_strl(s, j, i))
        return rc;
    *size = strl_of(s, j, i).size;
    return 0;
}

int jdata_get_bytes(const dsa_store *s, int j, int64_t i, char **out, int64_t *count, int64_t n, int64_t p)
{
    *out = nullptr;
    *count = 0;
    if (int rc = check_strl(s, j, i))
        return rc;
    const strl_bytes v = strl_of(s, j, i);
    // A start outside the value is no error: the code is 0, count is -1 and *out stays null.
    if (p < 0 || p >= v.size) {
        *count = -1;
        return 0;
    }
    // At most n bytes from p, clipped to the value. For the text "abc" with p = 2 and n = 10, size
    // is 4 and m is 2: the "c" and the NUL. A negative n gives 0 bytes, and one byte is still
    // allocated so that *out is not null.
    const int64_t m = std::max<int64_t>(0, std::min(v.size - p, n));
    char *b = static_cast<char *>(std::malloc(m > 0 ? (size_t)m : 1));
    if (!b)
        return interp.debug ? err_report(909) : 909;
    // A text's last byte is its NUL, which the in-place view does not hold.
    for (int64_t k = 0; k < m; ++k)
        b[k] = (!v.binary && p + k == v.size - 1) ? '\0' : v.data[p + k];
    *out = b;
    *count = m;
    return 0;
}

int jdata_store_num(dsa_store *s, int j, int64_t i, double x)
{
    if (!var_ok(s, j))
        return dbg("var out of range", 198);
    if (!obs_ok(s, i))
        return dbg("obs out of range", 198);
    storage_type t = s->typ[j - 1];
    if (!storage_type_is_numeric(t))
        return dbg("type mismatch", 109);
    // var_recast takes no store and works on the data in memory, so only there can the column be
    // widened to hold x. In any other store the value is written in the type the column has.
    if (is_current(s)) {
        storage_type need = type_promote_for_value(t, x);
        // Where float would do but the default type setting is double, the column becomes double.
        if (need == ST_FLOAT && (storage_type)perm_settings.type == ST_DOUBLE)
            need = ST_DOUBLE;
        // A failed promotion stores by the unchanged type.
        if (need != t && var_recast(j, need, (int64_t)dsa_nobs(s)) == 0)
            t = s->typ[j - 1];
    }
    dsa_put_number(s, j, (uint64_t)i, t, x);
    if (is_current(s))
        count_value_change();
    return 0;
}

int jdata_store_str(dsa_store *s, int j, int64_t i, const char *text)
{
    if (!var_ok(s, j))
        return dbg("var out of range", 198);
    if (!obs_ok(s, i))
        return dbg("obs out of range", 198);
    storage_type t = s->typ[j - 1];
    if (!storage_type_is_str(t) && t != ST_STRL)
        return dbg("type mismatch", 109);
    const size_t len = std::strlen(text);
    // A text longer than the column widens it: 12 bytes into a width of 5 recast it to width 12,
    // and 2046 bytes or more make it a strL. If the recast fails, or the store is not the data in
    // memory, the text is cut below.
    if (is_current(s) && t != ST_STRL && len > t) {
        const storage_type wider = len < 2046 ? (storage_type)len : ST_STRL;
        if (var_recast(j, wider, (int64_t)dsa_nobs(s)) == 0) {
            t = s->typ[j - 1];
            int32_t &c = data_change_counters.counter[VARS_CHANGE_COUNTER];
            c = c >= 32767 ? 1 : c + 1;
        }
    }
    int rc = 0;
    if (t == ST_STRL) {
        rc = dsa_put_strl_bytes(s, j, (uint64_t)i, GSO_TEXT, (int64_t)len + 1, text);
    } else {
        // Cut to the width on a character boundary.
        size_t n = std::min<size_t>(len, t);
        // Steps back while the first byte left out is a UTF-8 continuation byte. With width 4 and
        // "abcé" (5 bytes), n starts at 4, byte 4 is 0xA9, so n drops to 3 and "abc" is stored
        // without half a character.
        while (n > 0 && n < len && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        std::string cut(text, n);
        dsa_put_str_checked(s, j, (uint64_t)i, cut.c_str());
    }
    if (is_current(s))
        count_value_change();
    return rc;
}

// Null bytes reserve a value of len zero bytes to be filled by jdata_store_bytes. For a reserved
// text len already counts the NUL, while for a given text it does not: 3 given bytes are stored as
// 4, a reserved 4 stays 4.
int jdata_store_strl(dsa_store *s, int j, int64_t i, const char *bytes, int64_t len, bool binary)
{
    if (int rc = check_strl(s, j, i))
        return rc;
    if (len < 0)
        len = 0;
    // A length that no strL value can have (the caller's number, not yet
    // backed by any bytes) is refused before a scratch copy is sized by it.
    if (len > int64_t{INT32_MAX} - (bytes && !binary ? 1 : 0))
        return strl_memory_error(STRL_NOMEM);
    std::string text;
    // Given binary bytes are stored straight from the caller's buffer; only the text and reserved
    // cases need the scratch copy.
    const char *src = bytes;
    int64_t n = len;
    try {
        if (!bytes) {
            // Reserved: len bytes cleared, written later (a text's last byte
            // stays its NUL).
            text.assign((size_t)len, '\0');
            src = text.c_str();
        } else if (!binary) {
            // A text value is stored with its trailing NUL.
            text.assign(bytes, (size_t)len);
            src = text.c_str();
            n = len + 1;
        }
    } catch (const std::bad_alloc &) {
        return strl_memory_error(STRL_NOMEM);
    }
    int rc = dsa_put_strl_bytes(s, j, (uint64_t)i, binary ? GSO_BINARY : GSO_TEXT, n, src);
    if (is_current(s))
        count_value_change();
    return rc;
}

int jdata_store_bytes(dsa_store *s, int j, int64_t i, const char *bytes, int64_t count, int64_t p)
{
    if (int rc = check_strl(s, j, i))
        return rc;
    const strl_bytes v = strl_of(s, j, i);
    int rc = 0;
    // A write has to start inside the present value, and it never lengthens it.
    if (p < 0 || p >= v.size) {
        rc = dbg("attempt to write beyond end", -1);
    } else {
        // The value may be shared with other cells: a changed copy is stored.
        std::string copy;
        try {
            // The view of a text lacks its NUL, so size - 1 bytes are copied and the NUL is added,
            // which makes the copy exactly v.size long.
            copy.assign(v.data, (size_t)(v.binary ? v.size : v.size - 1));
            if (!v.binary)
                copy.push_back('\0');
        } catch (const std::bad_alloc &) {
            return strl_memory_error(STRL_NOMEM);
        }
        // Bytes past the end are dropped: for the text "abc" of size 4, p = 1 and count = 5 write
        // 3 bytes, the last of them over the NUL.
        const int64_t m = std::min(v.size - p, count);
        std::memcpy(copy.data() + p, bytes, (size_t)m);
        rc = dsa_put_strl_bytes(s, j, (uint64_t)i, v.binary ? GSO_BINARY : GSO_TEXT, (int64_t)copy.size(),
                                copy.data());
    }
    if (is_current(s))
        count_value_change();
    return rc;
}

// Reads the data in memory only. The result is a strdup copy that the caller frees, or null when
// there are no data or the position is out of range.
char *jdata_value_text(int j, int64_t i, bool use_label)
{
    const dsa_store *s = dsa_sys.cur;
    if (!s || !var_ok(s, j) || !obs_ok(s, i))
        return nullptr;
    std::string b(5312, '\0');
    const storage_type t = s->typ[j - 1];
    if (storage_type_is_numeric(t)) {
        const vlab_set *set = nullptr;
        const char *lbl = dsa_slot(s->lbl, (uint32_t)j - 1);
        // A label set is looked up only when labels are wanted and the variable names one;
        // otherwise set stays null and the format alone decides the text.
        if (use_label && *lbl)
            set = vlab_find(lbl);
        dfmt_value_labeled_to(b.data(), dsa_slot(s->fmt, (uint32_t)j - 1), jdata_get_num(s, j, i), set);
    } else {
        dsa_get_str(s, j, (uint64_t)i, b.data());
    }
    return strdup(b.c_str());
}

// Names are compared exactly, case included. The answer counts from 1, so 0 can mean not found and
// the result serves both as a condition and as a variable number.
int jdata_var_exists(const dsa_store *s, const char *name)
{
    for (uint32_t v = 1; v <= s->K; ++v)
        if (std::strcmp(dsa_slot(s->nam, v - 1), name) == 0)
            return (int)v;
    return 0;
}

int jdata_set_obs(dsa_store *s, int64_t n)
{
    const int64_t have = (int64_t)dsa_nobs(s);
    const int64_t limit = std::min<int64_t>((int64_t)s->_N_max, 1099511627775LL);
    // Observations can only be added: a smaller n is refused, and an equal one changes nothing and
    // moves no counter.
    if (n > limit || n < have)
        return dbg("observation number out of range", 198);
    if (n == have)
        return 0;
    if (int rc = dsa_add_obs(s, n - have, 1))
        return rc;
    // The variable named "(e)", where there is one, gets 0 in the new rows only: growing from 10
    // to 12 writes rows 11 and 12.
    if (int e = jdata_var_exists(s, "(e)"))
        for (int64_t i = have + 1; i <= n; ++i)
            dsa_put_byte(s, e, (uint64_t)i, 0);
    if (is_current(s)) {
        count_value_change();
        int32_t &c = data_change_counters.counter[OBS_CHANGE_COUNTER];
        c = c >= 32767 ? 1 : c + 1;
    }
    return 0;
}

int data_add_variable(dsa_store *s, const char *name, uint16_t type)
{
    if (name_rule_label(name) != NAME_OK)
        return dbg("invalid name", 198);
    if (jdata_var_exists(s, name))
        return 110;
    // A frame's variables keep the rule too: a frame can become the data in
    // memory and be saved.
    if (!is_current(s) && name_rule_var(name) != NAME_OK)
        return dbg("invalid name", 198);
    // The data in memory take a new variable through varname_check_new, other stores through
    // dsa_add_var directly. After success K is the new variable's number, which is why the lines
    // below use it.
    int rc = is_current(s) ? varname_check_new(name, type) : dsa_add_var(s, type, name, "");
    if (rc)
        return interp.debug ? err_report(rc) : rc;
    if (is_current(s)) {
        interp.committed_vars = (int32_t)s->K;
        data_changed_var((int)s->K);
    }
    return 0;
}

char *jdata_var_name(const dsa_store *s, int j)
{
    return var_ok(s, j) ? strdup(dsa_slot(s->nam, (uint32_t)j - 1)) : nullptr;
}

char *jdata_var_format(const dsa_store *s, int j)
{
    return var_ok(s, j) ? strdup(dsa_slot(s->fmt, (uint32_t)j - 1)) : nullptr;
}

int jdata_set_format(dsa_store *s, int j, const char *format)
{
    if (!var_ok(s, j))
        return 111;
    // Cut before it is parsed, so the format checked is the one stored, and it fits its slot with
    // the NUL. The slot is written only after the parse accepts the format for the variable's
    // kind; otherwise the old one stays.
    std::string cut(format, std::min<size_t>(std::strlen(format), DSA_FMT_SLOT - 1));
    const storage_type t = s->typ[j - 1];
    const bool str = storage_type_is_str(t) || t == ST_STRL;
    if (fmt_parse(cut.c_str(), str ? 2 : 1, nullptr))
        return 120;
    std::memcpy(dsa_slot(s->fmt, (uint32_t)j - 1), cut.c_str(), cut.size() + 1);
    return 0;
}

int jdata_drop_var(dsa_store *s, int j)
{
    if (!var_ok(s, j))
        return 111;
    // The variable that varname_find_last_e answers cannot be dropped from the data in memory; the
    // caller gets 111, as for a number that does not exist.
    if (is_current(s) && j == varname_find_last_e())
        return 111;
    int rc = dsa_drop_var(s, j);
    if (rc == 0 && is_current(s)) {
        count_value_change();
        // K has changed with the drop, so the interpreter's committed count has to follow it, as
        // it does when a variable is added.
        interp.committed_vars = (int32_t)s->K;
    }
    return rc;
}
