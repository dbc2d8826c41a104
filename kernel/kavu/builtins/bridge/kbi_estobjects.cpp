// Saved estimation objects as Kavu vectors: kr_sys_getusb() turns an
// estimation work object into a real rowvector R and a string rowvector S,
// kr_sys_putusb() makes the object again from such a pair (the stored
// analysis-of-variance models through their own pair, anova_kavu.h);
// kr_sys_getematrix()/kr_sys_putematrix() do the same for e() matrices and
// kr_sys_getusbvlab()/kr_sys_putusbvlab() for the value-label copies kept
// with estimation results and kr_sys_getusbstripe()/kr_sys_putusbstripe()
// for their stripes; kr_sys_lastest() reads and sets the record of
// the last estimation command.
//
// R begins with a header: the format number of the layout, the object's
// attribute, its type code, and its payload length (types 10 to 13) or
// ".". Return codes are results, not run-time errors.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/vlab.h"
#include "kernel/kavu/builtins/bridge/anova_kavu.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/core/parse_ctx.h"

namespace {

// Every function here moves an object between its bytes in the object store and two growing
// vectors, one of doubles and one of strings. The get builtins check their arguments and empty R
// and S, collect the object into r and s, and copy these to the caller last. The put builtins read
// both arguments into r and s first, test them against the header, and then allocate and fill the
// object. Layouts of types 2 to 8 are table driven, while the other types have code of their own.
// matst.matrix_class is shared state that must be set before a matrix is looked up or created by
// name.
constexpr double MISSING = 0x1p1023;
constexpr int KIND_EST = MAT_CLASS_EST;
constexpr int KIND_VLAB_COPY = 60;
constexpr int TYPE_MATRIX = 1, TYPE_VLAB = 20;
// Both directions use this limit, but differently: vlab_out() cuts a longer text to it, while
// vlab_in() leaves the whole entry out.
constexpr int VLAB_TEXT_MAX = 32000;

// ---- record layouts ----------------------------------------------------------------------------

enum field_kind : uint8_t { F_DOUBLE, F_I64, F_I32, F_U8, F_TEXT, F_SKIP, F_ZERO };

// One run of equal items in a stored record. F_SKIP and F_ZERO bytes have no place in R or S; they
// differ only on the way in, where F_ZERO clears its bytes itself.
struct field {
    field_kind kind;
    int count;   // repetitions (F_TEXT: the field's bytes; F_SKIP, F_ZERO: bytes)
};

// The fields must add up to exactly bytes, since record_out() and record_in() walk the record by
// field sizes alone and look at no offsets.
struct layout {
    int type;
    int bytes;
    std::vector<field> fields;
};

// Type 6, for example, is 5 * 8 + 4 + 2 + 2 = 48 bytes and gives 5 + 1 + 2 = 8 reals and no text.
// A changed field must keep its record's sum, or each later field is read from the wrong place.
const std::vector<layout> &layouts()
{
    static const std::vector<layout> table = {
        {2, 304, {{F_DOUBLE, 14}, {F_I64, 2}, {F_I32, 3}, {F_TEXT, 129}, {F_TEXT, 20}, {F_U8, 8}, {F_SKIP, 7}}},
        {3, 544, {{F_DOUBLE, 4}, {F_SKIP, 8}, {F_DOUBLE, 10}, {F_I64, 7}, {F_I32, 8}, {F_U8, 10}, {F_TEXT, 129},
                  {F_TEXT, 20}, {F_TEXT, 129}, {F_TEXT, 32}, {F_U8, 1}, {F_SKIP, 15}}},
        {4, 840, {{F_SKIP, 812}, {F_I32, 1}, {F_ZERO, 16}, {F_SKIP, 8}}},
        {5, 168, {{F_I64, 1}, {F_I32, 1}, {F_U8, 3}, {F_TEXT, 129}, {F_SKIP, 24}}},
        {6, 48, {{F_DOUBLE, 5}, {F_I32, 1}, {F_U8, 2}, {F_SKIP, 2}}},
        {7, 808, {{F_DOUBLE, 100}, {F_I32, 1}, {F_SKIP, 4}}},
        {8, 240, {{F_DOUBLE, 4}, {F_I64, 1}, {F_SKIP, 8}, {F_I32, 11}, {F_U8, 12}, {F_TEXT, 129}, {F_SKIP, 7}}},
    };
    return table;
}

// A null result means the type has no table layout, and both object_out() and object_in() then go
// on to their switch. The pointer stays valid because the table is static and const.
const layout *layout_of(int type)
{
    for (const layout &l : layouts())
        if (l.type == type) return &l;
    return nullptr;
}

// Numbers and texts a layout carries.
void layout_counts(const layout &l, size_t *reals, size_t *texts)
{
    *reals = *texts = 0;
    // The totals must match what record_out() pushes, because object_in() refuses any other size.
    // Type 2 gives 14 + 2 + 3 + 8 = 27 reals and 2 texts, so its R has 4 + 27 = 31 elements.
    for (const field &f : l.fields) {
        if (f.kind == F_TEXT) ++*texts;
        else if (f.kind != F_SKIP && f.kind != F_ZERO) *reals += static_cast<size_t>(f.count);
    }
}

// Walks the record once with p and appends to R and S in field order. The caller must have checked
// that the payload holds at least l.bytes, and have put the header into R already.
void record_out(const layout &l, const char *p, std::vector<double> *R, std::vector<std::string> *S)
{
    for (const field &f : l.fields) {
        switch (f.kind) {
        case F_DOUBLE:
            for (int k = 0; k < f.count; ++k, p += 8) {
                double x;
                // The bytes are copied out rather than read through a cast pointer, so the field
                // needs no alignment.
                std::memcpy(&x, p, 8);
                R->push_back(x);
            }
            break;
        case F_I64:
            for (int k = 0; k < f.count; ++k, p += 8) {
                int64_t x;
                std::memcpy(&x, p, 8);
                // A double holds whole numbers exactly only up to 2^53, so a larger 64-bit value
                // is rounded here.
                R->push_back(static_cast<double>(x));
            }
            break;
        case F_I32:
            for (int k = 0; k < f.count; ++k, p += 4) {
                int32_t x;
                std::memcpy(&x, p, 4);
                R->push_back(x);
            }
            break;
        case F_U8:
            // The cast to an unsigned byte keeps values from 128 to 255 positive where char is
            // signed.
            for (int k = 0; k < f.count; ++k, ++p) R->push_back(static_cast<uint8_t>(*p));
            break;
        case F_TEXT: {
            const size_t len = strnlen(p, static_cast<size_t>(f.count));
            // A text with no NUL inside its field is taken as unset and becomes an empty string,
            // not a run of stray bytes. The string is pushed either way, so that S keeps its fixed
            // length.
            S->emplace_back(len < static_cast<size_t>(f.count) ? std::string(p, len) : std::string());
            p += f.count;
            break;
        }
        default: p += f.count; break;
        }
    }
}

// A real truncated toward zero into an integer field of the given width.
int64_t truncated(double x)
{
    // The bound lies just below 2^63, about 9.22e18, so the cast stays defined. The negated test
    // also catches NaN, and missing values, being huge, give 0. Thus -2.7 becomes -2 and 1e19
    // becomes 0.
    if (!(std::fabs(x) < 9.2e18)) return 0;
    return static_cast<int64_t>(x);
}

// The mirror of record_out(): r and s run through the vectors while p runs through the record. No
// bounds are tested here, so the caller must have compared both sizes with layout_counts(). R
// points just past the header.
void record_in(const layout &l, char *p, const double *R, const std::vector<std::string> &S)
{
    size_t r = 0, s = 0;
    for (const field &f : l.fields) {
        switch (f.kind) {
        case F_DOUBLE:
            for (int k = 0; k < f.count; ++k, p += 8) std::memcpy(p, &R[r++], 8);
            break;
        case F_I64:
            for (int k = 0; k < f.count; ++k, p += 8) {
                const int64_t x = truncated(R[r++]);
                std::memcpy(p, &x, 8);
            }
            break;
        case F_I32:
            for (int k = 0; k < f.count; ++k, p += 4) {
                // Values beyond 32 bits are not refused but keep their low bits, so 2^32 + 5 is
                // stored as 5.
                const int32_t x = static_cast<int32_t>(truncated(R[r++]));
                std::memcpy(p, &x, 4);
            }
            break;
        case F_U8:
            // Only the low byte is kept: 300 is stored as 44 and -1 as 255.
            for (int k = 0; k < f.count; ++k, ++p) *p = static_cast<char>(static_cast<uint8_t>(truncated(R[r++])));
            break;
        case F_TEXT: {
            const std::string &t = S[s++];
            // One byte is kept back for the NUL, so a field of 129 takes at most 128 bytes.
            // Without it, record_out() would find no end and give an empty text.
            const size_t n = t.size() < static_cast<size_t>(f.count) - 1 ? t.size() : static_cast<size_t>(f.count) - 1;
            std::memset(p, 0, static_cast<size_t>(f.count));
            std::memcpy(p, t.data(), n);
            p += f.count;
            break;
        }
        case F_ZERO: std::memset(p, 0, static_cast<size_t>(f.count)); p += f.count; break;
        // Skipped bytes keep the zeros that new_object() wrote.
        default: p += f.count; break;
        }
    }
}

// ---- arguments and results ---------------------------------------------------------------------

std::string c_text(const KavuValue *v, int64_t k)
{
    // Kavu strings carry a length and may hold NUL bytes, so the text is first copied by length
    // and then cut at its first NUL. The four bytes "ab", NUL, "c" come back as "ab".
    const kbi_text t = kbi_text_at(v, k);
    std::string s(t.p, static_cast<size_t>(t.n));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// The name argument: 3102, 3204, 3254.
int name_arg(const KavuValue *v, std::string *name)
{
    // The order decides which error is reported when the argument is wrong in more than one way.
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    *name = c_text(v, 0);
    return 0;
}

// The get side's checks; R and S emptied. False with the error word set.
bool get_setup(int32_t n, std::string *name, KavuValue **R, KavuValue **S)
{
    // The comma expression records the error and still yields false, so a caller needs only to
    // return at once.
    if (int rc = name_arg(kv_arg(n, 1), name)) return kbi_fail(rc), false;
    *R = kv_arg(n, 2);
    *S = kv_arg(n, 3);
    if (int rc = kbi_need_value(*R)) return kbi_fail(rc), false;
    if (int rc = kbi_need_value(*S)) return kbi_fail(rc), false;
    if (kv_value_reshape(*R, KV_REAL, 0, 1, 0) || kv_value_reshape(*S, KV_STRING, 0, 1, 0))
        return kbi_fail(3900), false;
    return true;
}

// Writes the vectors into R and S; false with 3900.
bool set_outputs(KavuValue *R, KavuValue *S, const std::vector<double> &r, const std::vector<std::string> &s)
{
    // Both vectors are made one row of the needed width, which drops the empty shape given by
    // get_setup().
    if (kv_value_reshape(R, KV_REAL, 0, 1, r.size()) || kv_value_reshape(S, KV_STRING, 0, 1, s.size())) return false;
    for (size_t k = 0; k < r.size(); ++k) kv_real(R)[k] = r[k];
    // Empty texts are passed over, leaving those elements as the reshape made them.
    for (size_t k = 0; k < s.size(); ++k)
        if (!s[k].empty() && kv_str_set(static_cast<void **>(S->data), static_cast<int64_t>(k), s[k].data(),
                                        static_cast<int32_t>(s[k].size())))
            return false;
    return true;
}

// The put side's checks and vectors. False with the error word set.
bool put_setup(int32_t n, std::string *name, std::vector<double> *r, std::vector<std::string> *s)
{
    if (int rc = name_arg(kv_arg(n, 1), name)) return kbi_fail(rc), false;
    const KavuValue *R = kv_arg(n, 2), *S = kv_arg(n, 3);
    // Exactly one row is required, but no minimum width is asked for: a 1 by 0 vector passes, and
    // callers must test r.size() before reading the header.
    if (R->rows != 1) return kbi_fail(3202), false;
    if (int rc = kbi_need_real(R)) return kbi_fail(rc), false;
    if (S->rows != 1) return kbi_fail(3202), false;
    if (int rc = kbi_need_string(S)) return kbi_fail(rc), false;
    for (int64_t k = 0; k < R->cols; ++k) r->push_back(kbi_real_flat(R, k));
    // As c_text() cuts at a NUL, no string in s contains one, and later code may copy through
    // c_str() without losing bytes.
    for (int64_t k = 0; k < S->cols; ++k) s->push_back(c_text(S, k));
    return true;
}

void header(std::vector<double> *r, int format, int32_t attribute, int type, double length)
{
    // Assigning replaces anything already in r, so the header must be written before the first
    // payload value. Payload therefore starts at r[4].
    r->assign({static_cast<double>(format), static_cast<double>(attribute), static_cast<double>(type), length});
}

// Missing values must be ruled out first, because a huge double such as 2^1023 equals its own
// floor and would pass as whole.
bool is_integer(double x) { return !kbi_missing(x) && std::floor(x) == x; }

// The format check of the types that know only format 1: 0, 610 or 459.
int format_one(double f)
{
    // A format above 1 comes from a newer layout and gets its own code, 610. A format below 1,
    // such as 0, is simply malformed.
    if (f > 1) return 610;
    return f < 1 ? 459 : 0;
}

// ---- type 1: matrices --------------------------------------------------------------------------

int matrix_out(const char *name, int cls, std::vector<double> *r)
{
    // mat_lookup() takes no class argument, so the class has to be set before the call. It is left
    // set afterwards.
    matst.matrix_class = cls;
    matrix_handle h;
    if (!mat_lookup(name, &h)) return 111;
    const nobj_rec *rec = nobj_record(h.payload);
    // A record whose type word is 0 or negative is reported as a plain matrix, type 1.
    header(r, 2, rec->attribute, rec->short1 > 0 ? rec->short1 : TYPE_MATRIX, MISSING);
    r->push_back(h.storage);
    r->push_back(h.payload->entries);
    r->push_back(h.rows);
    r->push_back(h.cols);
    // This ninth value is what sets format 2 apart from format 1, so the data begin at r[9].
    r->push_back(rec->short2);
    // A sparse matrix is sent as triples of row, column and value, with indices counted from 0 as
    // they are stored.
    if (h.storage == MAT_SPARSE) {
        const auto *e = reinterpret_cast<const mat_sparse_entry *>(h.data);
        for (int32_t k = 0; k < h.entries; ++k) {
            r->push_back(e[k].row);
            r->push_back(e[k].col);
            r->push_back(e[k].value);
        }
        return 0;
    }
    // Symmetric storage holds one triangle: 3 by 3 gives 3 * 4 / 2 = 6 values instead of 9. The
    // 64-bit cast comes before the product because 50000 by 50000 already exceeds 32 bits.
    const int64_t count =
        h.storage == MAT_SYMMETRIC ? static_cast<int64_t>(h.rows) * (h.cols + 1) / 2 : static_cast<int64_t>(h.rows) * h.cols;
    for (int64_t k = 0; k < count; ++k) r->push_back(h.data[k]);
    return 0;
}

// A size field: a whole number from 0 to 2^31 - 1.
bool size_field(double x, int64_t *out)
{
    // The upper bound lets the result be narrowed to int32_t later without change.
    if (!is_integer(x) || x < 0 || x > 2147483647.0) return false;
    *out = static_cast<int64_t>(x);
    return true;
}

// Checks the whole vector before it allocates, so that a refused matrix leaves nothing in the
// store. The caller must have made sure that the name is free in this class.
int matrix_in(const char *name, int cls, const std::vector<double> &r, const std::vector<std::string> &s)
{
    if (r.size() < 8 || !s.empty()) return 459;
    const double format = r[0];
    if (format > 2) return 610;
    if (format != 1 && format != 2) return 459;
    // The attribute in r[1] is tested for sign and then not used again; the new object's storage
    // comes from r[4].
    if (!(r[1] >= 0) || !(r[2] >= 0) || !kbi_missing(r[3])) return 459;
    // Format 1 has no second type word, so its data start one place earlier and the word is set to
    // -1 below.
    const size_t head = format == 2 ? 9 : 8;
    if (r.size() < head) return 459;
    if (r[4] != 1 && r[4] != 2 && r[4] != 3) return 459;
    const uint32_t storage = static_cast<uint32_t>(r[4]);
    // The sizes must be whole, not negative, and small enough that the data
    // count fits: a sparse entry must lie inside the matrix.
    int64_t entries = 0, rows = 0, cols = 0;
    if (!size_field(r[5], &entries) || !size_field(r[6], &rows) || !size_field(r[7], &cols)) return 459;
    // Only one triangle is stored, so unequal sizes would make the count below meaningless.
    if (storage == MAT_SYMMETRIC && rows != cols) return 459;
    __int128 count;
    if (storage == MAT_SPARSE) count = static_cast<__int128>(entries) * 3;
    else if (storage == MAT_SYMMETRIC) count = static_cast<__int128>(rows) * (cols + 1) / 2;
    else count = static_cast<__int128>(rows) * cols;
    // The count must match the vector exactly, since the copy loops below index r without testing.
    // A 3 by 3 symmetric matrix in format 2 needs 9 + 6 = 15 reals. The bound leaves room for up
    // to 16 bytes per value in 64 bits.
    if (count > static_cast<__int128>(INT64_MAX / 16) || static_cast<__int128>(r.size() - head) != count) return 459;
    const int16_t second = format == 2 ? static_cast<int16_t>(truncated(r[8])) : int16_t{-1};
    const int16_t type = static_cast<int16_t>(truncated(r[2]));
    matst.matrix_class = cls;
    named_matrix *m = nullptr;
    if (storage == MAT_SPARSE) {
        // More entries than cells cannot all have a place of their own.
        if (static_cast<__int128>(rows) * cols < entries) return 459;
        for (int64_t k = 0; k < entries; ++k) {
            const double row = r[head + 3 * k], col = r[head + 3 * k + 1];
            // Valid indices run from 0 to size - 1. The test stands before the allocation, and an
            // index outside the matrix would make later readers of the entry go out of bounds.
            if (!is_integer(row) || !is_integer(col) || row < 0 || col < 0 || row >= static_cast<double>(rows) ||
                col >= static_cast<double>(cols))
                return 459;
        }
        // Each entry takes 16 bytes: two 32-bit indices and a double. They follow directly after
        // the matrix header.
        const uint64_t bytes = MAT_HEADER_BYTES + 16 * static_cast<uint64_t>(entries);
        m = static_cast<named_matrix *>(nobj_alloc(name, cls, MAT_SPARSE, bytes));
        if (!m) return 950;
        m->entries = static_cast<int32_t>(entries);
        m->rows = static_cast<int32_t>(rows);
        m->cols = static_cast<int32_t>(cols);
        m->reserved = 0;
        auto *e = reinterpret_cast<mat_sparse_entry *>(reinterpret_cast<char *>(m) + MAT_HEADER_BYTES);
        for (int64_t k = 0; k < entries; ++k) {
            e[k].row = static_cast<int32_t>(r[head + 3 * k]);
            e[k].col = static_cast<int32_t>(r[head + 3 * k + 1]);
            e[k].value = r[head + 3 * k + 2];
        }
    } else {
        // The dense kinds let mat_create() choose the payload size, and h.data then points at the
        // values to fill.
        matrix_handle h;
        if (!(m = mat_create(&h, name, storage, static_cast<int32_t>(rows),
                             static_cast<int32_t>(cols))))
            return 950;
        for (int64_t k = 0; k < static_cast<int64_t>(count); ++k) h.data[k] = r[head + static_cast<size_t>(k)];
    }
    // The type words can be set only now, because the record exists only after the allocation.
    nobj_record(m)->short1 = type;
    nobj_record(m)->short2 = second;
    // A pending break becomes the return code, though the matrix is complete and stays in the
    // store.
    return interp.break_flag;
}

// ---- type 20: value-label copies ---------------------------------------------------------------

int vlab_out(const vlab_set *set, int32_t attribute, std::vector<double> *r, std::vector<std::string> *s)
{
    // Tested before the header is written, so a refused set leaves r and s empty.
    if (set->n > VLAB_MAX_ENTRIES) return 459;
    header(r, 1, attribute, TYPE_VLAB, MISSING);
    // The count at r[4] is followed by that many codes, with the texts in the same order in s.
    // Three labels give 4 + 1 + 3 = 8 reals and 3 strings.
    r->push_back(set->n);
    for (int32_t i = 0; i < set->n; ++i) r->push_back(vlab_code_value(vlab_val(set)[i]));
    for (int32_t i = 0; i < set->n; ++i) {
        std::string t = vlab_entry_text(set, i);
        if (t.size() > VLAB_TEXT_MAX) t.resize(VLAB_TEXT_MAX);
        s->push_back(t);
    }
    return 0;
}

// Builds the set under a working name and turns it into a copy of kind 60 only when it is
// complete. r must have at least the four header values. The result is found again through
// kr_sys_getusbvlab(), which looks under that kind.
int vlab_in(const char *name, const std::vector<double> &r, const std::vector<std::string> &s)
{
    if (int rc = format_one(r[0])) return rc;
    if (!(r[1] >= 0) || !(r[2] >= 0) || !kbi_missing(r[3]) || r.size() < 5) return 459;
    // r[4] may be read because the line above has refused vectors shorter than five.
    const double k = r[4];
    if (!is_integer(k) || k < 0 || static_cast<double>(r.size()) != k + 5 || static_cast<double>(s.size()) != k)
        return 459;
    // Codes must rise strictly: the set is searched by halving, so codes
    // out of order or repeated would make entries unreachable.
    int32_t last = 0;
    bool first = true;
    for (size_t j = 0; j < s.size(); ++j) {
        // Entries with an empty or too long text are left out, and their codes take no part in the
        // order test. Codes 1, 5, 3 with an empty text for 5 pass as 1, 3. The filling loop must
        // skip by the same rule.
        if (s[j].empty() || s[j].size() > VLAB_TEXT_MAX) continue;
        const int32_t code = vlab_code(r[5 + j]);
        if (!first && code <= last) return 459;
        last = code;
        first = false;
    }
    // A second copy of one name would leave one of them unreachable.
    if (nobj_find(name, KIND_VLAB_COPY, nullptr)) return 110;
    const char *work = "#e(valuelabel)";
    // A set left under the working name would otherwise stand beside the new one.
    if (vlab_set *old = vlab_find(work)) nobj_free(old);
    vlab_set *set = vlab_new_empty(work);
    if (!set) return 950;
    for (size_t j = 0; j < s.size(); ++j) {
        if (s[j].empty() || s[j].size() > VLAB_TEXT_MAX) continue;
        // vlab_put() may hand back a different set, so the loop must go on with the returned
        // pointer and not the old one.
        vlab_set *next = vlab_put(set, set->n, r[5 + j], s[j].c_str());
        if (!next) {
            // The code is read before the clean-up calls below, which work on the same store.
            const int code = vlab.error;
            if (code == 134) err_print("too many values\n");
            // The set is looked up again by name because the pointer held before the failed call
            // may no longer be current.
            if (vlab_set *made = vlab_find(work)) nobj_free(made);
            return code;
        }
        set = next;
    }
    // Kind and name change only after the last entry is in, so a failed load never shows up under
    // the final name.
    nobj_set_kind(set, KIND_VLAB_COPY);
    nobj_rename(set, name);
    nobj_record(set)->attribute = static_cast<int32_t>(truncated(r[1]));
    nobj_record(set)->short1 = TYPE_VLAB;
    return interp.break_flag;
}


// ---- type 15: estimation stripes ---------------------------------------------------------------

constexpr int TYPE_STRIPE = 15;
constexpr size_t STRIPE_TEXT_CAP = 5292;

// Writes format 5: header, number of equations m, m equation values, the state word, a count a,
// and a further values, so r has m + a + 7 elements. With m = 2 and a = 3 that is 12. s gets 2n
// strings.
int stripe_out(const ms_stripe *ms, std::vector<double> *r, std::vector<std::string> *s)
{
    // The object's attribute word, not ms->n, says how many elements to write, and it may not
    // exceed either the slots or the elements in use.
    const int32_t n = nobj_record(const_cast<ms_stripe *>(ms))->attribute;
    if (n < 0 || ms->nslots < n || n > ms->n) return 459;
    header(r, 5, n, TYPE_STRIPE, MISSING);
    const int m = ms->neq;
    r->push_back(m);
    // An equation without a name record has no value to give and is written as missing, which
    // keeps the places of the others.
    for (int j = 0; j < m; ++j) r->push_back(ms->heap[j].h_eq ? ms->heap[j].h_eq->eqvalue : MISSING);
    r->push_back(ms->fvstate);
    int a = 0;
    // The first call has no buffer and only asks for the count; the second fills the vector
    // allocated for it.
    if (ms_usb_get(ms, n, &a, nullptr)) return 459;
    r->push_back(a);
    // The extra element keeps data() a real address when the count is 0, as a null pointer would
    // only ask for the count again.
    std::vector<double> info(static_cast<size_t>(a) + 1);
    if (ms_usb_get(ms, n, &a, info.data())) return 459;
    r->insert(r->end(), info.begin(), info.begin() + a);
    std::vector<char> buf(STRIPE_TEXT_CAP + 1);
    // The first pass writes the n element texts and the second the n equation prefixes, so the
    // prefix of element i is s[n + i].
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            buf[0] = '\0';
            if (i >= ms->nel || ms_element_text(ms, i, pass == 0 ? 3 : 1, 0, 1, 1, buf.data(),
                                                static_cast<int64_t>(buf.size())))
                return 459;
            std::string t = buf.data();
            // A lone underscore stands for no prefix, and stripe_in() treats the empty string the
            // same way by leaving the descriptor as parsed.
            if (pass == 1 && t == "_") t.clear();
            s->push_back(t);
        }
    return interp.break_flag;
}

// Reads formats 1 to 5, each adding to the one before: 2 brings equation values, 3 the state word
// and the further values, 4 the prefixes in the second half of s, and 5 a newer parsing version.
// The stripe is built by parsing the texts again, element by element.
int stripe_in(const char *name, const std::vector<double> &r, const std::vector<std::string> &s)
{
    const double format = r[0];
    if (format > 5) return 610;
    if (!(format >= 1) || !is_integer(format)) return 459;
    if (!is_integer(r[1]) || r[1] < 0 || r[1] > 2147483647.0 || !(r[2] >= 0) || !kbi_missing(r[3])) return 459;
    const int fmt = static_cast<int>(format);
    const size_t n = static_cast<size_t>(r[1]);
    size_t m = 0, a = 0;
    if (fmt == 1) {
        if (r.size() != 4) return 459;
    } else {
        if (r.size() < 5 || !is_integer(r[4]) || r[4] < 0) return 459;
        m = static_cast<size_t>(r[4]);
        if (fmt == 2) {
            if (r.size() != m + 5) return 459;
        } else {
            // The count sits behind the m equation values at r[6 + m], so the length must be
            // tested before it is read.
            if (r.size() < m + 7 || !is_integer(r[6 + m]) || r[6 + m] < 0) return 459;
            a = static_cast<size_t>(r[6 + m]);
            if (r.size() != m + a + 7) return 459;
        }
    }
    // Formats 4 and 5 bring two strings per element, the earlier ones bring one. The loops below
    // index s on the strength of this test.
    if (s.size() != (fmt >= 4 ? 2 * n : n)) return 459;
    // A second stripe of one name would leave one of them unreachable.
    if (ms_find_stripe(name, MAT_EST_STRIPE_KIND)) return 110;
    ms_stripe *ms = ms_create(name, MAT_EST_STRIPE_KIND, static_cast<int32_t>(n));
    if (!ms) return 950;
    // A stripe that fails half way is dropped, so that its name is free for another try.
    auto fail = [&](int code) {
        ms_drop(name, MAT_EST_STRIPE_KIND, 0);
        return code;
    };
    // One descriptor serves all elements of the loop; each parse fills it anew and
    // ms_append_desc() passes it on.
    ms_desc_scope el;
    if (!el.p) return fail(459);
    // Texts must be read under the rules they were written for: version number 1000 for format 1,
    // 1499 for formats 2 to 4, and 1510 for format 5.
    const int version = fmt == 1 ? 1000 : fmt == 5 ? 1510 : 1499;
    // In format 1 the stripe named _bn is not parsed: its texts are passed on as they stand, and
    // each element gets the name _cons.
    const bool bn = fmt == 1 && std::strcmp(name, "_bn") == 0;
    for (size_t i = 0; i < n; ++i) {
        if (bn) {
            if (ms_append(ms, s[i].c_str(), 0, "", "_cons")) return fail(459);
            continue;
        }
        parse_ctx pc{};
        if (ms_desc_parse(&pc, el.p, s[i].c_str(), version, 1, 0, 1)) return fail(459);
        if (fmt >= 4 && !s[n + i].empty()) {
            if (s[n + i].size() > 305) return fail(459);
            // The prefix is set after the parse, which would otherwise overwrite it, and before
            // the descriptor is appended.
            ms_text_copy(el.p->eqprefix, s[n + i].c_str(), sizeof el.p->eqprefix);
        }
        if (ms_append_desc(ms, el.p)) return fail(459);
    }
    // Equations come into being as elements are appended, so their values can be set only after
    // that loop. Having fewer equations than values ends in 459.
    for (size_t j = 0; j < m; ++j) {
        if (static_cast<int>(j) >= ms->neq || !ms->heap[j].h_eq) {
            err_print("system limit exceeded - see manual\n");
            return fail(459);
        }
        ms->heap[j].h_eq->eqvalue = r[5 + j];
    }
    if (fmt >= 3) {
        const double state = r[5 + m];
        if (!is_integer(state) || state < 0 || state > 2) return 459;
        // The rebuilt stripe itself says how many values it needs. ms_usb_put() gets a bare
        // pointer into r, so a different count would make it read the wrong values or run past the
        // end.
        int need = 0;
        if (ms_usb_get(ms, static_cast<int>(n), &need, nullptr) || static_cast<size_t>(need) != a) return 459;
        ms->fvstate = static_cast<int32_t>(state);
        if (ms_usb_put(ms, static_cast<int>(n), r.data() + 7 + m)) return 459;
    }
    return interp.break_flag;
}

// ---- the estimation work objects ---------------------------------------------------------------

int object_out(const char *name, std::vector<double> *r, std::vector<std::string> *s)
{
    // The lookup also gives the attribute, which for several types is the number of items and is
    // checked against the payload length before it is used.
    int32_t attribute = 0;
    void *p = nobj_find(name, KIND_EST, &attribute);
    if (!p) return 111;
    const nobj_rec *rec = nobj_record(p);
    const int type = rec->short1;
    const uint64_t length = rec->length;
    const char *bytes = static_cast<const char *>(p);
    if (const layout *l = layout_of(type)) {
        // record_out() reads l->bytes without looking at the length, so a shorter payload must be
        // turned away here. A longer one is accepted and its tail ignored.
        if (length < static_cast<uint64_t>(l->bytes)) return 459;
        header(r, 1, attribute, type, MISSING);
        record_out(*l, bytes, r, s);
        return 0;
    }
    switch (type) {
    case TYPE_MATRIX: return matrix_out(name, KIND_EST, r);
    case 9:
        // The payload is a row of 129-byte slots, and the attribute says how many are in use.
        if (attribute < 0 || length < static_cast<uint64_t>(attribute) * 129) return 459;
        header(r, 1, attribute, type, MISSING);
        for (int32_t k = 0; k < attribute; ++k) {
            const char *t = bytes + static_cast<size_t>(k) * 129;
            // At most 128 bytes are taken, so a slot without a NUL cannot run into the next one.
            s->emplace_back(t, strnlen(t, 128));
        }
        return interp.break_flag;
    case 10:
        header(r, 1, attribute, type, static_cast<double>(length));
        // The whole payload goes out as a single string by length, and R repeats that length in
        // r[3].
        s->emplace_back(bytes, static_cast<size_t>(length));
        return interp.break_flag;
    case 11:
        // The attribute repeats the length in bytes, and the values are 32-bit integers: 12 bytes
        // give 3 reals after the header.
        if (static_cast<uint64_t>(attribute) != length || length % 4) return 459;
        header(r, 2, attribute, type, static_cast<double>(length));
        for (uint64_t k = 0; k < length / 4; ++k) {
            int32_t x;
            std::memcpy(&x, bytes + 4 * k, 4);
            r->push_back(x);
        }
        return interp.break_flag;
    case 12:
        // The payload always has room for 15 doubles, 120 bytes, of which the attribute says how
        // many are used. Only those are written.
        if (length != 120 || attribute > 15 || attribute < 0) return 459;
        header(r, 1, attribute, type, 120);
        for (int32_t k = 0; k < attribute; ++k) {
            double x;
            std::memcpy(&x, bytes + 8 * k, 8);
            r->push_back(x);
        }
        return interp.break_flag;
    case 13: {
        if (attribute != 1 || length != 4) return 459;
        int32_t x;
        std::memcpy(&x, bytes, 4);
        header(r, 2, attribute, type, 4);
        r->push_back(x);
        return interp.break_flag;
    }
    case 17:
        // Each item takes 24 bytes: a double, a 64-bit integer, two single bytes and 6 bytes that
        // are not exported.
        if (attribute < 0 || length % 24 || length / 24 < static_cast<uint64_t>(attribute)) return 459;
        header(r, 2, attribute, type, MISSING);
        for (int32_t k = 0; k < attribute; ++k) {
            const char *q = bytes + 24 * static_cast<size_t>(k);
            double d;
            int64_t i;
            std::memcpy(&d, q, 8);
            std::memcpy(&i, q + 8, 8);
            r->push_back(d);
            r->push_back(static_cast<double>(i));
            r->push_back(static_cast<uint8_t>(q[16]));
            r->push_back(static_cast<uint8_t>(q[17]));
            // Two empty strings per item keep S at the width that object_in() asks for. Two items
            // give 4 + 8 = 12 reals and 4 strings.
            s->emplace_back();
            s->emplace_back();
        }
        return interp.break_flag;
    case TYPE_VLAB: {
        const int rc = vlab_out(static_cast<const vlab_set *>(p), attribute, r, s);
        return rc ? rc : interp.break_flag;
    }
    case TYPE_STRIPE: return stripe_out(static_cast<const ms_stripe *>(p), r, s);
    default: return 459;
    }
}

// A new object of the estimation kind with the header words set.
char *new_object(const char *name, int32_t attribute, int type, uint64_t bytes)
{
    // An empty payload still gets one byte allocated, and the length word is then set to the true
    // size, 0.
    char *p = static_cast<char *>(nobj_alloc(name, KIND_EST, attribute, bytes ? bytes : 1));
    if (!p) return nullptr;
    // Clearing matters because table layouts have bytes that no vector element fills, and type 12
    // fills only its first values.
    std::memset(p, 0, static_cast<size_t>(bytes ? bytes : 1));
    nobj_record(p)->short1 = static_cast<int16_t>(type);
    nobj_record(p)->short2 = -1;
    nobj_record(p)->length = bytes;
    return p;
}

// Each branch checks sizes before it allocates, because the copies that follow index r and s
// directly. Types 1, 15 and 20 hand over to functions of their own, which may store the object
// under another kind.
int object_in(const char *name, const std::vector<double> &r, const std::vector<std::string> &s)
{
    if (r.size() < 4) return 459;
    if (nobj_find(name, KIND_EST, nullptr)) return 110;
    const double format = r[0];
    const int type = static_cast<int>(truncated(r[2]));
    const int32_t attribute = static_cast<int32_t>(truncated(r[1]));
    // These types know a single format. The remaining ones check r[0] in their own branch, since
    // they accept older layouts too.
    if ((type >= 2 && type <= 10) || type == 12 || type == TYPE_VLAB)
        if (int rc = format_one(format)) return rc;
    if (const layout *l = layout_of(type)) {
        size_t reals, texts;
        layout_counts(*l, &reals, &texts);
        // This is the only bounds check for record_in(). Type 6 with its 8 reals needs r.size() ==
        // 12 and an empty s.
        if (r.size() != 4 + reals || s.size() != texts) return 459;
        char *p = new_object(name, attribute, type, static_cast<uint64_t>(l->bytes));
        if (!p) return 950;
        record_in(*l, p, r.data() + 4, s);
        return 0;
    }
    switch (type) {
    case TYPE_MATRIX: return matrix_in(name, KIND_EST, r, s);
    case 9: {
        if (r.size() != 4 || static_cast<double>(s.size()) != r[1]) return 459;
        for (const std::string &t : s)
            if (t.size() > 128) return 459;
        char *p = new_object(name, attribute, type, 129 * s.size());
        if (!p) return 950;
        // Copying size + 1 bytes takes the closing NUL along, which fits because no text is longer
        // than 128 bytes.
        for (size_t k = 0; k < s.size(); ++k) std::memcpy(p + 129 * k, s[k].c_str(), s[k].size() + 1);
        return interp.break_flag;
    }
    case 10: {
        // The length is given three times, as attribute, as payload length and by the string
        // itself, and all must agree.
        if (r.size() != 4 || s.size() != 1 || r[1] != r[3] || r[3] != static_cast<double>(s[0].size())) return 459;
        char *p = new_object(name, attribute, type, s[0].size());
        if (!p) return 950;
        std::memcpy(p, s[0].data(), s[0].size());
        return interp.break_flag;
    }
    case 11: {
        if (!s.empty()) return 459;
        if (format > 2) return 610;
        if (format != 1 && format != 2) return 459;
        const double len = r[3];
        if (r[1] != len || !is_integer(len) || len < 0 || len > 1e12) return 459;
        const bool old = format == 1;
        // Format 1 counted 2 bytes per value and format 2 counts 4. Both are stored as 4-byte
        // integers: a format 1 length of 6 means 3 values, so the new payload and attribute are
        // 12, not 6.
        if (old ? std::fmod(len, 2) != 0 : std::fmod(len, 4) != 0) return 459;
        const uint64_t values = static_cast<uint64_t>(len) / (old ? 2 : 4);
        if (r.size() != 4 + values) return 459;
        const uint64_t bytes = 4 * values;
        char *p = new_object(name, static_cast<int32_t>(bytes), type, bytes);
        if (!p) return 950;
        for (uint64_t k = 0; k < values; ++k) {
            const int32_t x = static_cast<int32_t>(truncated(r[4 + k]));
            std::memcpy(p + 4 * k, &x, 4);
        }
        return interp.break_flag;
    }
    case 12: {
        const double c = r[1];
        // With 8 bytes per value and 120 in all, c can be at most 15. Places past c stay zero.
        if (!s.empty() || r[3] != 120 || !is_integer(c) || c < 0 || 8 * c > 120 ||
            static_cast<double>(r.size()) != 4 + c)
            return 459;
        char *p = new_object(name, attribute, type, 120);
        if (!p) return 950;
        for (int k = 0; k < static_cast<int>(c); ++k) std::memcpy(p + 8 * k, &r[4 + static_cast<size_t>(k)], 8);
        return interp.break_flag;
    }
    case 13: {
        if (r.size() != 5 || !s.empty()) return 459;
        if (format > 2) return 610;
        if (format != 1 && format != 2) return 459;
        if (r[1] != 1 || r[3] != 4) return 459;
        // The sign is set by the format and not by the value given: 5 is stored as 5 from format 2
        // and as -5 from format 1.
        const int32_t v = static_cast<int32_t>(std::llabs(truncated(r[4])));
        const int32_t x = format == 2 ? v : -v;
        char *p = new_object(name, 1, type, 4);
        if (!p) return 950;
        std::memcpy(p, &x, 4);
        return interp.break_flag;
    }
    case 17: {
        if (format > 2) return 610;
        if (format != 1 && format != 2) return 459;
        const double count = r[1];
        if (!is_integer(count) || count < 0 || count > ksettings.matsize || !kbi_missing(r[3])) return 459;
        const size_t k = static_cast<size_t>(count);
        // Four reals and two strings per item are required in both formats, though the strings are
        // read only for format 1.
        if (r.size() != 4 * k + 4 || s.size() != 2 * k) return 459;
        char *p = new_object(name, static_cast<int32_t>(k), type, 24 * k);
        if (!p) return 950;
        for (size_t i = 0; i < k; ++i) {
            char *q = p + 24 * i;
            // The integer has to be converted into a variable first, while the double beside it is
            // copied straight from r.
            const int64_t v = truncated(r[4 + 4 * i + 1]);
            std::memcpy(q, &r[4 + 4 * i], 8);
            std::memcpy(q + 8, &v, 8);
            q[16] = static_cast<char>(static_cast<uint8_t>(truncated(r[4 + 4 * i + 2])));
            q[17] = static_cast<char>(static_cast<uint8_t>(truncated(r[4 + 4 * i + 3])));
        }
        if (format == 1) {
            // The older layout carries the rules' names, which go into a
            // stripe of their own: name and operator prefix per rule.
            ms_stripe *ms = ms_create("rules_stripe", MAT_EST_STRIPE_KIND, static_cast<int32_t>(k));
            if (!ms) return 950;
            for (size_t i = 0; i < k; ++i) {
                const std::string &rule = s[2 * i], &prefix = s[2 * i + 1];
                if (rule.size() > 129 || prefix.size() > 20) {
                    nobj_free(p);
                    return 459;
                }
                if (int rc = ms_append(ms, "", 0, prefix.c_str(), rule.c_str())) return rc;
            }
        }
        return interp.break_flag;
    }
    case TYPE_VLAB: return vlab_in(name, r, s);
    case TYPE_STRIPE: return stripe_in(name, r, s);
    default: return 459;
    }
}

// Neither object_out() nor object_in() knows these types and would answer 459, so both entry
// points must branch on this test first.
bool is_model_type(int type) { return type == 14 || type == 16 || type == 18 || type == 19; }

// A name the object store can hold: 1 to 128 bytes without a NUL.
bool storable(const std::string &name)
{
    return !name.empty() && name.size() <= static_cast<size_t>(NOBJ_NAME_MAX) && name.find('\0') == std::string::npos;
}

void kbi_getusb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_getusb()";
    std::string name;
    KavuValue *R, *S;
    if (!get_setup(n, &name, &R, &S)) return;
    // One value cannot be both vectors.
    if (R == S) return kbi_return_real(n, 459);
    if (!storable(name)) return kbi_return_real(n, 111);
    if (const void *p = nobj_find(name.c_str(), KIND_EST, nullptr))
        if (is_model_type(nobj_record(const_cast<void *>(p))->short1)) {
            // The stored analysis-of-variance models have their own pair.
            const int rc = anova_kavu_export(name.c_str(), R, S);
            // If the export has already raised a run-time error, no result may be returned on top
            // of it.
            if (kv_vm.error_word) return;
            return kbi_return_real(n, rc);
        }
    std::vector<double> r;
    std::vector<std::string> s;
    const int rc = object_out(name.c_str(), &r, &s);
    // For 111 nothing was collected, and R and S stay empty from get_setup().
    if (rc != 111 && !set_outputs(R, S, r, s)) return kbi_fail(3900);
    kbi_return_real(n, rc);
}

void kbi_putusb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_putusb()";
    std::string name;
    std::vector<double> r;
    std::vector<std::string> s;
    if (!put_setup(n, &name, &r, &s)) return;
    // The size test comes first because r[2] is read below, and the name test because the lookup
    // needs a name the store can hold.
    if (r.size() < 4 || !storable(name)) return kbi_return_real(n, 459);
    if (nobj_find(name.c_str(), KIND_EST, nullptr)) return kbi_return_real(n, 110);
    // Models are imported from the original arguments, not from the copies in r and s.
    if (is_model_type(static_cast<int>(truncated(r[2]))))
        return kbi_return_real(n, anova_kavu_import(name.c_str(), kv_arg(n, 2), kv_arg(n, 3)));
    kbi_return_real(n, object_in(name.c_str(), r, s));
}

// ---- e() matrices ------------------------------------------------------------------------------

// Where the e() matrix a text names is kept: the name between "e(" and ")"
// and its matrix class. e(b), e(V) and (from version 11) e(Cns) are the
// estimation results' "_b", "VCE" and "Cns", as every other reader of e()
// finds them; the others are matrices of the e() class. False for a text not
// of that form.
bool ematrix_name(const std::string &text, std::string *name, int *cls)
{
    // The shortest text accepted is four characters, such as e(x); e() is refused.
    if (text.size() < 4 || text.compare(0, 2, "e(") != 0 || text.back() != ')') return false;
    *name = text.substr(2, text.size() - 3);
    *cls = MAT_CLASS_E;
    // So e(V) gives the name VCE of the estimation kind, while e(foo) gives foo of the e() class.
    // Below version 11, e(Cns) is an ordinary e() matrix.
    if (*name == "b" || *name == "V" || (*name == "Cns" && interp.version >= 1100)) {
        *name = *name == "b" ? "_b" : *name == "V" ? "VCE" : "Cns";
        *cls = KIND_EST;
    }
    return true;
}

void kbi_getematrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_getematrix()";
    std::string text, name;
    KavuValue *R, *S;
    if (!get_setup(n, &text, &R, &S)) return;
    int cls;
    if (!ematrix_name(text, &name, &cls)) return kbi_return_real(n, 111);
    std::vector<double> r;
    int rc = matrix_out(name.c_str(), cls, &r);
    // matrix_out() reports the stored type word, so an object that is not a plain matrix is
    // refused here, with R and S left empty.
    if (rc == 0 && r[2] != TYPE_MATRIX) rc = 459;
    if (rc == 0 && !set_outputs(R, S, r, {})) return kbi_fail(3900);
    // The break is looked at after the vectors are written, so the caller may get a break code
    // together with complete results.
    kbi_return_real(n, rc ? rc : interp.break_flag);
}

void kbi_putematrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_putematrix()";
    std::string text, name;
    std::vector<double> r;
    std::vector<std::string> s;
    if (!put_setup(n, &text, &r, &s)) return;
    int rc;
    if (r.size() < 4) {
        rc = 459;
    } else if (int cls; !ematrix_name(text, &name, &cls)) {
        // A text that names no e() matrix gives 110 here, while the get side answers 111.
        rc = 110;
    } else {
        // The class must be in place before the lookup, or the name would be sought among the
        // matrices of whatever class was used last.
        matst.matrix_class = cls;
        matrix_handle h;
        if (mat_lookup(name.c_str(), &h)) rc = 110;
        else if (truncated(r[2]) != TYPE_MATRIX) rc = 459;
        else rc = matrix_in(name.c_str(), cls, r, s);
    }
    kbi_return_real(n, rc);
}

// ---- value-label copies ------------------------------------------------------------------------

void kbi_getusbvlab(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_getusbvlab()";
    std::string name;
    KavuValue *R, *S;
    if (!get_setup(n, &name, &R, &S)) return;
    int32_t attribute = 0;
    const void *p = nobj_find(name.c_str(), KIND_VLAB_COPY, &attribute);
    if (!p) return kbi_return_real(n, 111);
    std::vector<double> r;
    std::vector<std::string> s;
    // The payload is read as a label set only if its type word says so.
    int rc = nobj_record(const_cast<void *>(p))->short1 == TYPE_VLAB
                 ? vlab_out(static_cast<const vlab_set *>(p), attribute, &r, &s)
                 : 459;
    if (rc == 0 && !set_outputs(R, S, r, s)) return kbi_fail(3900);
    kbi_return_real(n, rc ? rc : interp.break_flag);
}

void kbi_putusbvlab(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_putusbvlab()";
    std::string name;
    std::vector<double> r;
    std::vector<std::string> s;
    if (!put_setup(n, &name, &r, &s)) return;
    int rc;
    // The tests run in a fixed order: too short a header, then a name in use, then a wrong type.
    // vlab_in() counts on the first, as it reads r[0] to r[3] unchecked.
    if (r.size() < 4) rc = 459;
    else if (nobj_find(name.c_str(), KIND_VLAB_COPY, nullptr)) rc = 110;
    else if (truncated(r[2]) != TYPE_VLAB) rc = 459;
    else rc = vlab_in(name.c_str(), r, s);
    kbi_return_real(n, rc);
}

// ---- estimation stripes ------------------------------------------------------------------------

void kbi_getusbstripe(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_getusbstripe()";
    std::string name;
    KavuValue *R, *S;
    if (!get_setup(n, &name, &R, &S)) return;
    const ms_stripe *ms = ms_find_stripe(name.c_str(), MAT_EST_STRIPE_KIND);
    if (!ms) return kbi_return_real(n, 111);
    std::vector<double> r;
    std::vector<std::string> s;
    const int rc = stripe_out(ms, &r, &s);
    // Only 459 holds the vectors back; a break code still comes with what was collected.
    if (rc != 459 && !set_outputs(R, S, r, s)) return kbi_fail(3900);
    kbi_return_real(n, rc);
}

void kbi_putusbstripe(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_putusbstripe()";
    std::string name;
    std::vector<double> r;
    std::vector<std::string> s;
    if (!put_setup(n, &name, &r, &s)) return;
    int rc;
    // stripe_in() reads the four header values without a size test, so this one has to come first.
    if (r.size() < 4) rc = 459;
    else if (ms_find_stripe(name.c_str(), MAT_EST_STRIPE_KIND)) rc = 110;
    else if (truncated(r[2]) != TYPE_STRIPE) rc = 459;
    else rc = stripe_in(name.c_str(), r, s);
    kbi_return_real(n, rc);
}

// ---- the last estimation command ---------------------------------------------------------------

const char *const LAST_EST_TEXTS[] = {"",       "regress", "anova",  "probit", "logit",   "cox",    "clogit",
                                      "pcmp",   "tobit",   "cnr",    "mlogit", "regress", "huber",  "oprobit",
                                      "ologit", "qreg",    "",       "",       "user1",   "user2",  "regr",
                                      "",       "",        "xtnorm1", "cox2",  "manova",  "yanova", "zmanova"};
// A code is its text's place in the table, so entries may be added only at the end; 28 texts make
// codes 0 to 27. Empty places keep the numbering for codes without a text.
constexpr int LAST_EST_CODES = sizeof LAST_EST_TEXTS / sizeof LAST_EST_TEXTS[0];

void kbi_lastest(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sys_lastest()";
    // The table below admits 0 to 2 arguments, so the one count in between must be refused by
    // hand.
    if (n == 1) return kbi_fail(3001);
    if (n == 0) {
        const int code = est.est_state;
        // Codes outside the table give an empty text instead of reading past it.
        const char *text = code > 0 && code < LAST_EST_CODES ? LAST_EST_TEXTS[code] : "";
        KavuValue *r = kv_new_matrix(KV_STRING, 1, 2);
        if (!r) return;
        // With no estimation on record both strings stay empty. A code without a text, such as 16,
        // still gives the flag.
        if (code != 0) {
            const char *flag = est.est_fv_stripe_flag ? "t" : "f";
            if ((*text && kv_str_set(static_cast<void **>(r->data), 0, text, static_cast<int32_t>(std::strlen(text)))) ||
                kv_str_set(static_cast<void **>(r->data), 1, flag, 1)) {
                // The matrix has not been handed to the machine yet, so it must be freed here.
                kv_free_value(r);
                return kbi_fail(3900);
            }
        }
        kv_builtin_return(n, r);
        return;
    }
    const KavuValue *texts = kv_arg(n, 1), *set = kv_arg(n, 2);
    if (int rc = kbi_need_value(texts)) return kbi_fail(rc);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    if (texts->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_value(set)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(set)) return kbi_fail(rc);
    if (int rc = kbi_need_real(set)) return kbi_fail(rc);
    int code = 0;
    bool valid = texts->cols == 2;
    std::string flag;
    if (valid) {
        const std::string cmd = c_text(texts, 0);
        flag = c_text(texts, 1);
        // The search stops at the first match, so a text listed twice takes its lower code:
        // "regress" gives 1 and never 11. Empty places are passed over, so an empty command
        // matches nothing.
        for (int k = 1; k < LAST_EST_CODES && !code; ++k)
            if (*LAST_EST_TEXTS[k] && cmd == LAST_EST_TEXTS[k]) code = k;
        // Only the first character of the flag counts. For an empty string it is NUL, which fails
        // the test.
        valid = code != 0 && (flag[0] == 't' || flag[0] == 'f');
    }
    // With a zero second argument the call only tests whether the pair is valid and leaves the
    // record alone.
    if (valid && kbi_scalar_value(set) != 0.0) {
        est.est_state = code;
        est.est_fv_stripe_flag = flag[0] == 't' ? 1 : 0;
    }
    kbi_return_real(n, valid ? 1 : 0);
}

}  // namespace

// Each row holds the Kavu name, the function, and the least and greatest number of arguments. The
// row of nulls ends the table and must stay last.
const KavuBuiltinImpl kbi_family_estobjects[] = {
    {"kr_sys_getusb", kbi_getusb, 3, 3},
    {"kr_sys_putusb", kbi_putusb, 3, 3},
    {"kr_sys_getematrix", kbi_getematrix, 3, 3},
    {"kr_sys_putematrix", kbi_putematrix, 3, 3},
    {"kr_sys_getusbvlab", kbi_getusbvlab, 3, 3},
    {"kr_sys_putusbvlab", kbi_putusbvlab, 3, 3},
    {"kr_sys_getusbstripe", kbi_getusbstripe, 3, 3},
    {"kr_sys_putusbstripe", kbi_putusbstripe, 3, 3},
    {"kr_sys_lastest", kbi_lastest, 0, 2},
    {nullptr, nullptr},
};
