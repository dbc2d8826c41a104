// Stored results r(), e(), s() and the pending return(): setters, drops,
// clears, lookups with their cursor, directories and the end of a level.
#include "kernel/data/store/stored_results.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"

// Shared by all functions below: the fast arrays of r() and e(), and the cursor that a lookup
// leaves for the result_found functions. The next lookup or change replaces the cursor, so what
// was found must be read before that.
results_state results;
stored_results_hooks stored_results_hook = {};

namespace {

// The named-object kinds of the matrix store that the results look into:
// the estimation matrices ("_b", "VCE", "Cns") and the global matrices.
constexpr int KIND_EST_MATRIX = 5;
constexpr int KIND_GLOBAL_MATRIX = 9;

void stripe_drop(const char *name, int kind, int level)
{
    // Without an installed hook the stripes are left alone and nothing is reported.
    if (stored_results_hook.stripe_drop) stored_results_hook.stripe_drop(name, kind, level);
}

// What the cursor refers to. The two slot kinds use its slot index into a fast array; scalar,
// macro and matrix use its payload pointer.
enum : int {
    CUR_NONE = 0,
    CUR_R_SLOT = 1,
    CUR_E_SLOT = 2,
    CUR_SCALAR = 3,
    CUR_MACRO = 4,
    CUR_MATRIX = 5,
};

// RFLAG_ARRAY says that the r() slots are in use, RFLAG_STORE that r() also has objects in the
// named-object store.
constexpr uint8_t RFLAG_ARRAY = 1;
constexpr uint8_t RFLAG_STORE = 2;

void cursor_clear()
{
    // The cursor holds a slot index or a bare pointer. Whatever frees objects or shifts slots must
    // clear it, or a later read would use freed memory or the wrong slot.
    results.cursor = result_cursor{};
}

// A scalar object: one double, short words (-1, attr).
void *put_scalar(const char *name, int kind, double value, int attr)
{
    // Does not itself look for an earlier object of that name; callers that replace a value drop
    // the old one first.
    void *p = nobj_alloc(name, kind, 0, sizeof(double));
    if (p == nullptr)
        return nullptr;
    memcpy(p, &value, sizeof value);
    nobj_rec *r = nobj_record(p);
    r->short1 = -1;
    // result_found_attr reads the attribute back from this word.
    r->short2 = (int16_t)attr;
    return p;
}

// A macro object: the text and its NUL; the attribute word is the length
// with the NUL, as for every macro.
void *put_macro(const char *name, int kind, const char *text, int attr)
{
    // The NUL is stored too: "ols" takes 4 bytes. Readers of the payload rely on it to find the
    // end.
    size_t n = strlen(text);
    void *p = nobj_alloc(name, kind, (int32_t)(n + 1), n + 1);
    if (p == nullptr)
        return nullptr;
    memcpy(p, text, n + 1);
    nobj_rec *r = nobj_record(p);
    r->short1 = -1;
    r->short2 = (int16_t)attr;
    return p;
}

void free_all_named(const char *name, int kind)
{
    // Several objects may carry the same name and kind, so the search repeats until it finds none.
    while (void *p = nobj_find_payload(name, kind))
        nobj_free(p);
}

void free_kinds(std::initializer_list<int> kinds)
{
    for (int k : kinds)
        nobj_free_kind(k);
}

void fast_set(result_fast_array &a, int slot, const char *name, double value, int attr)
{
    result_fast_slot &s = a.slot[slot];
    // A longer name is cut to RESULT_FAST_NAME - 1 bytes. The slot must be below
    // RESULT_FAST_SLOTS, which the callers check.
    size_t n = strnlen(name, RESULT_FAST_NAME - 1);
    memcpy(s.name, name, n);
    s.name[n] = '\0';
    s.value = value;
    s.attr = attr;
    // The count follows the slot written, so writing slot 0 discards whatever the array held.
    // ret_set_scalar restarts the array this way.
    a.count = slot + 1;
}

// Removes the first slot of that name; true on a hit.
bool fast_drop(result_fast_array &a, const char *name)
{
    for (int i = 0; i < a.count; i++) {
        if (strcmp(a.slot[i].name, name) != 0)
            continue;
        // Closes the gap and keeps the order: dropping slot 1 of 4 moves slots 2 and 3 down by one
        // and leaves a count of 3.
        for (int j = i + 1; j < a.count; j++)
            a.slot[j - 1] = a.slot[j];
        a.count--;
        return true;
    }
    return false;
}

int fast_find(const result_fast_array &a, const char *name)
{
    for (int i = 0; i < a.count; i++)
        if (strcmp(a.slot[i].name, name) == 0)
            return i;
    return -1;
}

void drop_class_result(result_fast_array &a, const char *name, int sk, int mk, int matk, int rs, int cs)
{
    // The fast array is tried first, and a hit ends the drop. The store is searched only when no
    // slot has the name.
    if (fast_drop(a, name)) {
        cursor_clear();
        return;
    }
    free_all_named(name, sk);
    free_all_named(name, mk);
    // Row and column stripes are dropped only along with a matrix of that name.
    if (nobj_find_payload(name, matk)) {
        free_all_named(name, matk);
        stripe_drop(name, rs, 0);
        stripe_drop(name, cs, 0);
    }
    cursor_clear();
}

uint64_t macro_limit()
{
    uint64_t m = mac_capacity();
    // When no capacity is given, the limit follows from maxvar: 5000 gives 129 * 5000 + 200 =
    // 645200. The casts make the product 64-bit.
    return m ? m : (uint64_t)129 * (uint64_t)ksettings.maxvar + 200;
}

bool starts_with_S_E(const char *name)
{
    return strncmp(name, "S_E_", 4) == 0;
}

}  // namespace

// ---- r() ------------------------------------------------------------------

void ret_clear()
{
    // The kinds are freed only when the flag is set, so code that puts an r() object into the
    // store must raise RFLAG_STORE, or the object outlives this clear.
    if (results.r_fast.flags & RFLAG_STORE)
        free_kinds({20, 21, 22, 23, 24, 52, 53});
    results.r_fast.count = 0;
    results.r_fast.flags = 0;
    cursor_clear();
}

void ret_set_scalar(const char *name, double value, int attr)
{
    result_fast_array &a = results.r_fast;
    int slot;
    // The first scalar after a clear goes to slot 0, later ones are appended, and once all slots
    // are taken the rest go to the store as kind 20.
    if (!(a.flags & RFLAG_ARRAY)) {
        a.flags |= RFLAG_ARRAY;
        slot = 0;
    } else if (a.count >= RESULT_FAST_SLOTS) {
        a.flags |= RFLAG_STORE;
        put_scalar(name, 20, value, attr);
        cursor_clear();
        return;
    } else {
        slot = a.count;
    }
    fast_set(a, slot, name, value, attr);
    cursor_clear();
}

void ret_set_macro(const char *name, const char *text, int attr)
{
    // An empty text stores nothing and returns before the cursor is cleared.
    if (text == nullptr || text[0] == '\0')
        return;
    if (put_macro(name, 21, text, attr))
        results.r_fast.flags |= RFLAG_STORE;
    cursor_clear();
}

// Only raises the flag. Without it ret_clear would skip the store and leave an r() matrix behind.
void ret_note_matrix() { results.r_fast.flags |= RFLAG_STORE; }

void ret_drop(const char *name)
{
    drop_class_result(results.r_fast, name, 20, 21, 22, 23, 24);
}

int ret_lookup(const char *name)
{
    const result_fast_array &a = results.r_fast;
    // The slots count only while RFLAG_ARRAY is set; otherwise, or when no slot has the name, the
    // store decides.
    if (a.count > 0 && (a.flags & RFLAG_ARRAY)) {
        int i = fast_find(a, name);
        if (i >= 0) {
            results.cursor = result_cursor{CUR_R_SLOT, i, nullptr};
            return RESULT_NUMERIC;
        }
    }
    return result_lookup_kinds(name, 20, 21, 22);
}

// ---- e() ------------------------------------------------------------------

bool est_result_file_delete(const char *path)
{
    // Only a file that this session made for itself in its private
    // temporary folder may go: the recorded path is a result value that a
    // program can set to anything.
    if (path == nullptr || path[0] == '\0' || !temp_file_is_issued(path))
        return false;
    // The result of the unlink is not looked at: the path leaves the issued set and the function
    // returns true either way.
    file_unlink(path);
    tempfiles.issued.erase(path);
    return true;
}

void eret_clear(int keep_file)
{
    est.est_state = 0;
    est.est_fv_stripe_flag = 0;
    // Resetting the count is enough, since slots past it are never read. With est_state at 0,
    // result_dir no longer lists "sample".
    results.e_fast.count = 0;
    for (int k : ERESULT_KINDS)
        nobj_free_kind(k);
    eret_clear_globals(keep_file);
}

void eret_clear_globals(int keep_file)
{
    drop_S_E_objects(NOBJ_GLOBAL_MACRO);
    drop_S_E_objects(NOBJ_SCALAR);
    for (nobj_rec *r = nobj_tables.kind_heads[KIND_GLOBAL_MATRIX]; r;) {
        // The next record is taken before the free, which ends the life of r.
        nobj_rec *next = r->kind_next;
        if (starts_with_S_E(r->name)) {
            // The name is copied because it lives in the record being freed, and the two stripe
            // drops still need it.
            std::string name = r->name;
            nobj_free(nobj_payload(r));
            stripe_drop(name.c_str(), 11, 0);
            stripe_drop(name.c_str(), 10, 0);
            // Freeing stripes never touches kind 9, so next stays valid.
        }
        r = next;
    }
    // With keep_file set the file stays on disk. est.simfile keeps its text in both cases.
    if (!keep_file && !est.simfile.empty())
        est_result_file_delete(est.simfile.c_str());
    cursor_clear();
}

int eret_set_scalar(const char *name, double value, int attr)
{
    result_fast_array &a = results.e_fast;
    cursor_clear();
    // Unlike r(), e() has no array flag: the count alone tells how many slots are in use. When
    // they are full the value goes to the store, and 950 reports a failed allocation.
    if (a.count < RESULT_FAST_SLOTS) {
        fast_set(a, a.count, name, value, attr);
        return 0;
    }
    return put_scalar(name, 25, value, attr) ? 0 : 950;
}

int eret_set_macro(const char *name, const char *text, int attr)
{
    cursor_clear();
    // An empty text is not an error: nothing is stored, and an earlier macro of that name stays.
    if (text == nullptr || text[0] == '\0')
        return 0;
    return put_macro(name, 26, text, attr) ? 0 : 950;
}

void eret_drop(const char *name)
{
    drop_class_result(results.e_fast, name, 25, 26, 27, 28, 29);
}

int eret_lookup(const char *name)
{
    const result_fast_array &a = results.e_fast;
    if (a.count > 0) {
        int i = fast_find(a, name);
        if (i >= 0) {
            results.cursor = result_cursor{CUR_E_SLOT, i, nullptr};
            return RESULT_NUMERIC;
        }
    }
    return result_lookup_kinds(name, 25, 26, 27);
}

int eret_set_vcetype(const char *text)
{
    // The global macro comes first, so when it cannot be stored e() is left unchanged.
    if (int rc = mac_store("S_E_vce", text ? text : ""))
        return rc;
    // eret_set_macro does not replace, so the old value is dropped beforehand. With an empty text
    // this drop is the whole effect on e(vcetype).
    eret_drop("vcetype");
    free_all_named("_estimates_name", 26);
    return eret_set_macro("vcetype", text ? text : "", RESULT_VISIBLE);
}

int eret_set_clustvar(const char *text)
{
    if (int rc = mac_store_new("S_E_cvn", text ? text : ""))
        return rc;
    return eret_set_macro("clustvar", text ? text : "", RESULT_VISIBLE);
}

int eret_set_nclust(int n)
{
    // The count is kept twice, as a number in e() and as text in a global macro: 12 gives
    // e(N_clust) = 12 and S_E_cn = "12". If the macro fails, the scalar stays set.
    if (int rc = eret_set_scalar("N_clust", (double)n, RESULT_VISIBLE))
        return rc;
    char buf[32];
    snprintf(buf, sizeof buf, "%d", n);
    return mac_store_new("S_E_cn", buf);
}

void drop_S_E_objects(int kind)
{
    // The kind indexes the table of list heads, so one out of range is ignored.
    if (kind < 0 || kind >= NOBJ_KINDS)
        return;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r;) {
        nobj_rec *next = r->kind_next;
        if (starts_with_S_E(r->name))
            nobj_free(nobj_payload(r));
        r = next;
    }
    cursor_clear();
}

// ---- pending return() and s() ---------------------------------------------

void retpend_drop(const char *name)
{
    // Pending results are kept per program level: scalars, macros and matrices have the level's
    // own kind plus 64, 128 and 192, so nested programs do not see each other's.
    const int L = interp.local_kind;
    free_all_named(name, L + 64);
    free_all_named(name, L + 128);
    free_all_named(name, L + 192);
    // The pending-return stripe kinds without a level stand for the
    // current program level.
    stripe_drop(name, L + 256, 0);
    stripe_drop(name, L + 320, 0);
    cursor_clear();
}

int retpend_set_scalar(const char *name, double value, int attr)
{
    // The drop covers every type, so a scalar also replaces a pending macro or matrix of the same
    // name.
    retpend_drop(name);
    return put_scalar(name, interp.local_kind + 64, value, attr) ? 0 : 950;
}

int retpend_set_macro(const char *name, const char *text, int attr)
{
    // The old value is already gone here, so setting an empty text deletes the result.
    // ret_set_macro, by contrast, leaves the old one.
    retpend_drop(name);
    if (text == nullptr || text[0] == '\0')
        return 0;
    return put_macro(name, interp.local_kind + 128, text, attr) ? 0 : 950;
}

int sret_set_macro(const char *name, const char *text)
{
    // s() has one kind for all program levels, and as with the pending results an empty text
    // amounts to a deletion.
    free_all_named(name, NOBJ_SMACRO);
    cursor_clear();
    if (text == nullptr || text[0] == '\0')
        return 0;
    return put_macro(name, NOBJ_SMACRO, text, -1) ? 0 : 950;
}

// ---- lookups and the cursor -------------------------------------------------

int result_lookup_kinds(const char *name, int scalar_kind, int macro_kind, int matrix_kind)
{
    const int kinds[3] = {scalar_kind, macro_kind, matrix_kind};
    const int curs[3] = {CUR_SCALAR, CUR_MACRO, CUR_MATRIX};
    const int codes[3] = {RESULT_NUMERIC, RESULT_STRING, RESULT_MATRIX};
    // The first match wins, in the order scalar, macro, matrix. A kind of -2 means that the class
    // has no such type.
    for (int i = 0; i < 3; i++) {
        if (kinds[i] == -2)
            continue;
        void *p = nobj_find(name, kinds[i], nullptr);
        if (p) {
            // The payload is not copied: the cursor points at the stored object and holds only
            // until that object is freed.
            results.cursor = result_cursor{curs[i], 0, p};
            return codes[i];
        }
    }
    cursor_clear();
    return RESULT_NONE;
}

int result_lookup_class(int cls, const char *name)
{
    const int L = interp.local_kind;
    switch (cls) {
    case RESULT_CLASS_R: return ret_lookup(name);
    case RESULT_CLASS_RETURN: return result_lookup_kinds(name, L + 64, L + 128, L + 192);
    case RESULT_CLASS_E: return eret_lookup(name);
    // s() holds macros only, so the scalar and matrix kinds are passed as absent.
    case RESULT_CLASS_S: return result_lookup_kinds(name, -2, NOBJ_SMACRO, -2);
    default: cursor_clear(); return RESULT_NONE;
    }
}

namespace {

bool found_scalar(double *out)
{
    // Reads a number from wherever the cursor says it is. For a macro, a matrix or no result it
    // returns false and leaves *out unwritten.
    const result_cursor &c = results.cursor;
    switch (c.kind) {
    case CUR_R_SLOT: *out = results.r_fast.slot[c.slot].value; return true;
    case CUR_E_SLOT: *out = results.e_fast.slot[c.slot].value; return true;
    case CUR_SCALAR: memcpy(out, c.payload, sizeof(double)); return true;
    default: return false;
    }
}

}  // namespace

void format_number_g18(char *dst, double x)
{
    char buf[64];
    // The format pads to 18 columns, and the blanks on both sides are then cut: 2.5 comes out as
    // "2.5". dst has no size argument; result_found_text gives it 64 bytes.
    dfmt_number_to(buf, "%18.0g", x);
    const char *b = buf;
    while (*b == ' ')
        b++;
    size_t n = strlen(b);
    while (n && b[n - 1] == ' ')
        n--;
    memcpy(dst, b, n);
    dst[n] = '\0';
}

void result_found_text(char *dst, int size)
{
    // The size includes the NUL: with 5 the macro "abcdef" gives "abcd". A size of zero or less
    // leaves dst untouched, as there is no room even for the NUL.
    if (size <= 0)
        return;
    double x;
    if (found_scalar(&x)) {
        char buf[64];
        format_number_g18(buf, x);
        snprintf(dst, (size_t)size, "%s", buf);
        return;
    }
    if (results.cursor.kind == CUR_MACRO) {
        const char *t = static_cast<const char *>(results.cursor.payload);
        size_t n = strnlen(t, (size_t)size - 1);
        memcpy(dst, t, n);
        dst[n] = '\0';
        return;
    }
    // A matrix has no text of its own and shows as the word "matrix"; no result gives an empty
    // string.
    snprintf(dst, (size_t)size, "%s", results.cursor.kind == CUR_MATRIX ? "matrix" : "");
}

double result_found_value()
{
    double x;
    // A macro counts as missing here even when its text is a number; result_found_number is the
    // one that converts text.
    return found_scalar(&x) ? x : missing_double(0);
}

bool result_found_number(double *out)
{
    // The return value is true on failure: false means that *out holds the number. A matrix or no
    // result returns true with *out unwritten.
    if (found_scalar(out))
        return false;
    if (results.cursor.kind != CUR_MACRO)
        return true;
    char text[255];
    const char *t = static_cast<const char *>(results.cursor.payload);
    // At most 254 bytes of the text take part in the conversion.
    size_t n = strnlen(t, sizeof text - 1);
    memcpy(text, t, n);
    text[n] = '\0';
    return num_text_to_double_opt(text, out, false);
}

int32_t result_found_attr()
{
    const result_cursor &c = results.cursor;
    switch (c.kind) {
    case CUR_R_SLOT: return results.r_fast.slot[c.slot].attr;
    case CUR_E_SLOT: return results.e_fast.slot[c.slot].attr;
    case CUR_SCALAR:
    // Scalars and macros carry the attribute in their record. A matrix falls to the default and
    // reports none.
    case CUR_MACRO: return nobj_record(c.payload)->short2;
    default: return RESULT_ATTR_NONE;
    }
}

int result_dir(int cls, int type, char *out)
{
    std::string text;
    // out has no size argument: the caller must provide room for a text of up to this limit, its
    // NUL included.
    const uint64_t limit = macro_limit();
    bool over = false;
    auto add = [&](const char *name) {
        if (over)
            return;
        // Counts the separating blank and the NUL: adding "F" to "N r2" needs 4 + 1 + 1 + 1 = 7
        // bytes.
        size_t need = text.size() + (text.empty() ? 0 : 1) + strlen(name) + 1;
        if (need >= limit) {
            // After the first name that does not fit nothing more is added, so a shorter later
            // name cannot slip in.
            over = true;
            return;
        }
        if (!text.empty())
            text += ' ';
        text += name;
    };
    auto add_kind = [&](int kind) {
        for (nobj_rec *r = nobj_tables.kind_heads[kind]; r && !over; r = r->kind_next)
            add(r->name);
    };
    bool is_re = cls == RESULT_CLASS_R || cls == RESULT_CLASS_E;
    switch (type) {
    case 1:
        if (is_re) {
            const result_fast_array &a = cls == RESULT_CLASS_R ? results.r_fast : results.e_fast;
            // For r() the slots are valid only with RFLAG_ARRAY. They come before the scalars that
            // overflowed into the store.
            if (cls == RESULT_CLASS_E || (a.count > 0 && (a.flags & RFLAG_ARRAY)))
                for (int i = 0; i < a.count; i++)
                    add(a.slot[i].name);
            add_kind(cls == RESULT_CLASS_R ? 20 : 25);
        }
        break;
    case 2:
        if (cls == RESULT_CLASS_R) add_kind(21);
        else if (cls == RESULT_CLASS_E) add_kind(26);
        else if (cls == RESULT_CLASS_S) add_kind(NOBJ_SMACRO);
        break;
    case 3:
        if (cls == RESULT_CLASS_R) {
            add_kind(22);
        } else if (cls == RESULT_CLASS_E) {
            // Estimation matrices are stored under other names than they are listed by: "_b"
            // appears as b and "VCE" as V.
            if (nobj_find_payload("_b", KIND_EST_MATRIX)) add("b");
            if (nobj_find_payload("VCE", KIND_EST_MATRIX)) add("V");
            if (interp.version > 1099 && nobj_find_payload("Cns", KIND_EST_MATRIX)) add("Cns");
            add_kind(27);
        }
        break;
    case 4:
        // "sample" is listed only while estimation results are present and the dataset has the
        // variable "(e)".
        if (cls == RESULT_CLASS_E && est.est_state != 0 && varname_find_exact("(e)") > 0)
            add("sample");
        break;
    default:
        break;
    }
    if (over) {
        // A partial list is never handed out: the caller gets an empty text and the error code.
        out[0] = '\0';
        return err_report(1000);
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

// ---- program levels -----------------------------------------------------------

void level_temp_free(int32_t saved_counter, int kind)
{
    if (kind < 0 || kind >= NOBJ_KINDS)
        return;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r;) {
        nobj_rec *next = r->kind_next;
        // Frees the objects whose temporary names were issued after the counter was saved; older
        // ones belong to callers still running.
        if (temp_name_is_newer(r->name, saved_counter))
            nobj_free(nobj_payload(r));
        r = next;
    }
}

void level_end_results(int32_t saved_counter, int rclass)
{
    const int L = interp.local_kind;
    // The offsets below are meaningful only from a local-macro kind, so with any other value no
    // kind is freed or moved.
    if (L >= NOBJ_LOCAL_MACRO && L <= NOBJ_LOCAL_MACRO_LAST) {
        nobj_free_kind(L);
        if (rclass) {
            // The old r() goes before the pending results move in, so that the two never mix. An
            // r-class level that returned nothing therefore leaves r() empty.
            free_kinds({20, 21, 22, 23, 24, 52, 53});
            results.r_fast.count = 0;
            results.r_fast.flags = 0;
            bool moved = false;
            if (nobj_tables.kind_heads[L + 64]) {
                nobj_move_kind(L + 64, 20);
                moved = true;
            }
            if (nobj_tables.kind_heads[L + 128]) {
                nobj_move_kind(L + 128, 21);
                moved = true;
            }
            if (nobj_tables.kind_heads[L + 192]) {
                // The stripes move together with the matrices they describe, as their kinds must
                // match those that ret_drop uses for r().
                nobj_move_kind(L + 192, 22);
                nobj_move_kind(L + 256, 23);
                nobj_move_kind(L + 320, 24);
                nobj_move_kind(L + 384, 52);
                nobj_move_kind(L + 448, 53);
                moved = true;
            } else {
                nobj_free_kind(L + 256);
                nobj_free_kind(L + 320);
            }
            // The moved results all live in the store, so RFLAG_ARRAY stays off and the next
            // ret_set_scalar starts at slot 0. RFLAG_STORE makes ret_clear free them.
            results.r_fast.flags = moved ? RFLAG_STORE : 0;
        } else {
            // The pending return() of a level that is not r-class never
            // reaches r(); it ends with the level.
            for (int off : {64, 128, 192, 256, 320, 384, 448})
                nobj_free_kind(L + off);
        }
    }
    // An unchanged counter means that the level issued no temporary names, and the walks through
    // eight kinds are skipped.
    if (saved_counter != interp.tempname_count)
        for (int kind : {18, 9, 11, 10, 51, 50, 15, 1})
            level_temp_free(saved_counter, kind);
    cursor_clear();
}

// ---- attributes ---------------------------------------------------------------

namespace {

bool prefix_of(const char *tok, const char *word, size_t lo, size_t hi)
{
    size_t n = strlen(tok);
    // Accepts an abbreviation of lo to hi characters: with 3 and 7, "vis" matches "visible", while
    // "vi" is too short and "visual" differs.
    return n >= lo && n <= hi && strncmp(tok, word, n) == 0;
}

}  // namespace

int version_code_parse(int32_t *out, const char *text, bool quiet)
{
    // In quiet mode the same code 198 comes back without a message, for callers that only try
    // whether a text is a version.
    auto bad = [&]() { return quiet ? 198 : err_report(198); };
    const std::string t = text_trim(text ? text : "");
    if (t.empty())
        return bad();
    if (t.size() > 80)
        return bad();
    size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    // One or two digits are required before the point, so the stoi below cannot throw. Without a
    // point, substr takes the whole text.
    if (whole.empty() || whole.size() > 2 || whole.find_first_not_of("0123456789") != std::string::npos)
        return bad();
    int w = std::stoi(whole);
    // Only 1 to 15 are accepted as the whole part: "16" is refused.
    if (w < 1 || w > 15)
        return bad();
    int32_t code = w * 100;
    if (dot != std::string::npos) {
        std::string frac = t.substr(dot + 1);
        if (frac.empty() || frac.size() > 2 || frac.find_first_not_of("0123456789") != std::string::npos)
            return bad();
        // A single digit stands for tenths: "11.1" gives 1110, while "11.01" gives 1101 and "11"
        // gives 1100.
        int add = frac.size() == 1 ? 10 * (frac[0] - '0') : std::stoi(frac);
        if (add > 99)
            return bad();
        code += add;
    }
    *out = code;
    return 0;
}

int32_t result_attr_parse(const char *word)
{
    // Words must be complete here; the abbreviations are known only to result_attr_parse_cmd.
    // Anything else is tried as a version.
    if (strcmp(word, "visible") == 0) return RESULT_VISIBLE;
    if (strcmp(word, "hidden") == 0) return RESULT_HIDDEN;
    if (strcmp(word, "historical") == 0) return RESULT_HISTORICAL;
    int32_t code;
    if (version_code_parse(&code, word, true) == 0)
        return code;
    return RESULT_ATTR_NONE;
}

int result_attr_parse_cmd(int32_t *out)
{
    // Works on the interpreter's own parse position, so the tokens it accepts are used up for the
    // command that called it.
    parse_ctx *p = &interp.parse;
    std::string tok = tok_next(p, TOK_SEP_COMMAND);
    if (prefix_of(tok.c_str(), "visible", 3, 7)) {
        *out = RESULT_VISIBLE;
        return 0;
    }
    if (tok[0] == 'h' && prefix_of(tok.c_str(), "hidden", 3, 6)) {
        *out = RESULT_HIDDEN;
        return 0;
    }
    // Four characters are needed: "hist" is accepted, while "his" is taken for no attribute and
    // handed back.
    if (prefix_of(tok.c_str(), "historical", 4, 10)) {
        const char *next = tok_next(p, TOK_SEP_COMMAND);
        if (strcmp(next, "(") != 0) {
            *out = RESULT_HISTORICAL;
            // The token after the word was read only to look for a parenthesis, so it goes back
            // for the caller.
            p->pushed_back = 1;
            return 0;
        }
        std::string ver;
        for (;;) {
            const char *t = tok_next(p, TOK_SEP_COMMAND);
            // The input ended before the closing parenthesis.
            if (t[0] == '\0')
                return err_report(198);
            if (strcmp(t, ")") == 0)
                break;
            // A version may arrive in several tokens; they are joined without blanks before being
            // parsed.
            ver += t;
        }
        int32_t code;
        if (int rc = version_code_parse(&code, ver.c_str(), false))
            return rc;
        *out = code;
        return 0;
    }
    *out = RESULT_VISIBLE;
    // No attribute was given: the default is visible, and the token read belongs to the caller.
    p->pushed_back = 1;
    return 0;
}

char *result_attr_text(char *buf, int32_t attr)
{
    // The buffer has no size argument and must hold at least 11 bytes, for "historical" and its
    // NUL. The named attributes are tested before the version range.
    if (attr == RESULT_VISIBLE) strcpy(buf, "visible");
    else if (attr == RESULT_HIDDEN) strcpy(buf, "hidden");
    else if (attr == RESULT_HISTORICAL) strcpy(buf, "historical");
    else if (attr >= 100 && attr <= 9999) {
        // The inverse of version_code_parse: 1100 gives "11", 1110 gives "11.1" and 1101 gives
        // "11.01". The padding to two digits keeps the last two apart.
        int frac = attr % 100;
        if (frac == 0)
            sprintf(buf, "%d", attr / 100);
        else if (frac % 10 == 0)
            sprintf(buf, "%d.%d", attr / 100, frac / 10);
        else
            sprintf(buf, "%d.%02d", attr / 100, frac);
    } else
        buf[0] = '\0';
    return buf;
}
