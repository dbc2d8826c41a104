// The stored anova and manova models as a pair of Kavu values and back; see
// anova_kavu.h. An import decodes the pair into a plain description of the
// payload (term area rewritten into the current little-endian layout on the
// way), checks all of it, and only then makes the object.
#include "kernel/kavu/builtins/bridge/anova_kavu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_model_image.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_record_gen.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// The code for a pair or object that does not fit its kind. Checks below return it without
// printing a message.
constexpr int BAD = 459;
constexpr int32_t I32_MAX = 2147483647;

// What sets the four kinds apart.
struct kind_info {
    int16_t tag;          // second attribute word
    // An import takes this layout and the one before it: with 3 here, 3 and 2 are read, 4 gives
    // 610, and 1 counts as too old.
    int layout;           // the layout written; layout - 1 is the older one
    bool manova;
    // This flag also shifts the cell columns by one, widens the matrix size check, and makes
    // aw_norm a field that is carried.
    bool v10;             // one per-variable byte array (operators) instead of two
    int head;             // payload bytes before the variable list
    // Null for the version 10 kinds, whose too-old layouts are answered with 459 and no message.
    const char *old_text; // message for a layout before 2 (current kinds)
    int old_code;
};

constexpr kind_info ANOVA{ANOVA_OBJECT_TAG, 3, false, false, ANOVA_STORED_HEAD,
                          "trying to read an anova run under version<11 using inappropriate code;", 9887};
constexpr kind_info ANOVA10{ANOVA10_OBJECT_TAG, 2, false, true, ANOVA10_STORED_HEAD, nullptr, 0};
constexpr kind_info MANOVA{MANOVA_OBJECT_TAG, 3, true, false, MANOVA_STORED_HEAD,
                           "trying to read a manova run under version<11 using inappropriate code;", 9287};
constexpr kind_info MANOVA10{MANOVA10_OBJECT_TAG, 2, true, true, MANOVA10_STORED_HEAD, nullptr, 0};

// Appended to old_text, which ends in a semicolon so that the two read as one message.
constexpr const char *TEXT_TAIL = "    This should not have happened.  Contact Korva technical support.\n";

// This number enters every record size: one variable of a term takes its position plus this many
// bytes, so 4 + 2 = 6 in the current layout of a current kind and 4 + 1 = 5 for version 10.
int arrays_of(const kind_info &k) { return k.v10 ? 1 : 2; }

// ---- byte access ----------------------------------------------------------------------

uint32_t rd_u32(const uint8_t *p, bool big)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters. The
    // casts come before the shifts because shifting a promoted int by 24 could run into its sign
    // bit.
    return big ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]
               : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}
int32_t rd_i32(const uint8_t *p, bool big) { return (int32_t)rd_u32(p, big); }
// The cast through int16_t keeps the sign: bytes FF FE read as big-endian give -2, not 65534.
int32_t rd_i16(const uint8_t *p, bool big) { return (int16_t)(big ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[1] << 8 | p[0])); }
void wr_u32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
// Growing the vector may move its storage, so pointers taken into *out earlier must not be used
// after this call.
void put_i32(std::vector<uint8_t> *out, int32_t v)
{
    uint8_t b[4];
    wr_u32(b, (uint32_t)v);
    out->insert(out->end(), b, b + 4);
}

// ---- export ---------------------------------------------------------------------------

// The fields an export writes, taken from the loaded record.
struct export_view {
    // The pointers are borrowed from the loaded model, which must stay alive until export_pair
    // returns. The term area alone is a copy, because the manova kinds have to alter it.
    double ybar = 0;
    int32_t depvar = 0;
    const char *depname = "";
    int32_t nvars = 0, cap = 0, nterms = 0, ncols = 0, terms_cap = 0, matsize = 0;
    uint8_t constant = 0, centre = 0, sstype = 0, aw_norm = 0;
    const int32_t *vars = nullptr;
    const uint8_t *kinds = nullptr;
    std::vector<uint8_t> area;  // the term area as stored, end word included
    // Manova kinds.
    int32_t ndeps = 0, depcap = 0, kept = 0;
    double nobs = 0;
    const double *ybars = nullptr;
    const int32_t *depvars = nullptr;
};

// A template because the model types are unrelated but name these fields alike. It serves the
// anova models directly and the am member of the manova ones.
template <class A>
void view_common(const A &a, export_view *v)
{
    v->nvars = a.nvars;
    v->cap = a.cap;
    v->nterms = a.nterms;
    v->ncols = a.ncols;
    v->constant = a.constant;
    v->centre = a.centre;
    v->sstype = a.sstype;
    v->terms_cap = a.terms_cap;
    v->matsize = a.matsize;
    v->vars = a.vars.data();
    v->kinds = a.kinds.data();
}

// The first used bytes of a record's area (bounded by its size).
std::vector<uint8_t> area_copy(const std::vector<uint8_t> &terms, int32_t used)
{
    // A negative length gives an empty area, and one beyond the vector is cut: used 40 on a
    // 30-byte vector copies 30.
    const size_t n = used < 0 ? 0 : std::min((size_t)used, terms.size());
    return std::vector<uint8_t>(terms.begin(), terms.begin() + (std::ptrdiff_t)n);
}

// Adds delta to the column of every cell of a current-layout area (a walk
// bounded by the area).
void shift_cells(std::vector<uint8_t> *area, const kind_info &k, int32_t delta)
{
    uint8_t *a = area->data();
    const int32_t size = (int32_t)area->size();
    // Bytes each variable takes ahead of the cells: its 4-byte position and its kind or operator
    // bytes. For two variables of a current kind the cells begin 12 bytes after the record head.
    const int b = 4 + arrays_of(k);
    // Starting from -1 asks for the first record, and a negative answer ends the walk.
    for (int32_t t = anova_area_next(a, size, -1, ANOVA_REC_HEAD); t >= 0; t = anova_area_next(a, size, t, ANOVA_REC_HEAD)) {
        const int nv = a[t + 12];
        const int32_t nc = anova_rd32(a + t + 13), len = anova_rd32(a + t);
        const int64_t cells = (int64_t)t + ANOVA_REC_HEAD + (int64_t)b * nv;
        // A cell is its 4-byte column followed by 8 bytes for each variable, so with two variables
        // the columns lie 20 bytes apart.
        const int64_t step = 4 + 8LL * nv;
        // The cell count comes from the record itself, so each write is also held inside the
        // record's length. The 64-bit offsets keep a large count from wrapping.
        for (int64_t c = 0, at = cells; c < nc && at + 4 <= (int64_t)t + len; ++c, at += step)
            anova_wr32(a + at, anova_rd32(a + at) + delta);
    }
}

// Writes the numbers into the real row r and the byte lists into the four strings of s, always in
// the current layout. The cell numbers used here are the ones decode reads, so the two must change
// together. The result is 0, 459 or the break flag. After a failure r and s may already be
// reshaped and partly filled.
int export_pair(const void *stored, KavuValue *r, KavuValue *s, const kind_info &k, const export_view &v)
{
    auto *p = static_cast<const uint8_t *>(stored);
    nobj_rec *rec = nobj_record(const_cast<void *>(stored));
    const int32_t attr = rec->attribute;
    // Tested before the reshapes, so this refusal leaves r and s as they were.
    if (attr < 0) return BAD;
    // The manova row ends with one mean per dependent variable, from cell 23 on: two dependent
    // variables make 25 cells.
    const int64_t n = k.manova ? 23 + (int64_t)v.ndeps : 20;
    if (kv_value_reshape(r, KV_REAL, 0, 1, (uint64_t)n)) return interp.break_flag;
    if (kv_value_reshape(s, KV_STRING, 0, 1, 4)) return interp.break_flag;
    kv_zero_strings(s);
    double *x = kv_real(r);
    for (int64_t i = 0; i < n; ++i) x[i] = 0;
    x[0] = k.layout;
    x[1] = attr;
    x[2] = rec->short1;
    // Cell 3 is a placeholder that the import does not look at; the same holds for the cell set to
    // 0 below, 20 for manova and 17 for anova.
    x[3] = MATH_MISSING;
    // Marks the integers inside the strings as little-endian, which is how put_i32 writes them.
    x[4] = 2;
    // The payload opens with the variable count. For anova the byte length of the term area
    // follows; for manova the number of dependent variables stands between the two.
    x[5] = anova_rd32(p);
    if (k.manova) {
        x[6] = anova_rd32(p + 4);
        x[7] = anova_rd32(p + 8);
        x[8] = v.ndeps;
        x[9] = v.depcap;
        x[10] = v.nvars;
        x[11] = v.cap;
        x[12] = v.nterms;
        x[13] = v.ncols;
        x[14] = v.kept;
        x[15] = v.nobs;
        x[16] = v.constant;
        // The object's attribute must equal the design columns plus the constant: 5 columns with a
        // constant need 6. The import applies the same rule.
        if (attr != v.ncols + v.constant) return BAD;
        x[17] = v.centre;
        x[18] = v.sstype;
        x[19] = k.v10 ? v.aw_norm : 0;
        x[20] = 0;
        x[21] = v.terms_cap;
        x[22] = v.matsize;
    } else {
        x[6] = anova_rd32(p + 4);
        x[7] = v.ybar;
        x[8] = v.depvar;
        x[9] = v.nvars;
        x[10] = v.cap;
        x[11] = v.nterms;
        x[12] = v.ncols;
        x[13] = v.constant;
        // The same rule as for manova; an object that breaks it could not be read back by decode.
        if (attr != v.ncols + v.constant) return BAD;
        x[14] = v.centre;
        x[15] = v.sstype;
        x[16] = k.v10 ? v.aw_norm : 0;
        x[17] = 0;
        x[18] = v.terms_cap;
        x[19] = v.matsize;
    }
    void **el = static_cast<void **>(s->data);
    std::vector<uint8_t> vars;
    for (int32_t i = 0; i < v.nvars; ++i) put_i32(&vars, v.vars[i]);
    auto set = [&](int i, const void *bytes, size_t len) {
        return kv_str_set(el, i, static_cast<const char *>(bytes), (int32_t)len);
    };
    // The order of the strings is fixed: anova writes name, variables, kinds, terms; manova writes
    // variables, kinds, terms, dependent variables. Either way all four are filled.
    int at = 0;
    if (!k.manova) {
        // The search stops after 129 bytes. A name with no terminator in that span is exported as
        // an empty string.
        const void *nul = std::memchr(v.depname, 0, 129);
        const size_t len = nul ? (size_t)(static_cast<const char *>(nul) - v.depname) : 0;
        if (set(at++, v.depname, len)) return interp.break_flag;
    }
    if (set(at++, vars.data(), vars.size())) return interp.break_flag;
    if (set(at++, v.kinds, (size_t)v.nvars)) return interp.break_flag;
    if (set(at++, v.area.data(), v.area.size())) return interp.break_flag;
    if (k.manova) {
        for (int32_t i = 0; i < v.ndeps; ++i) x[23 + i] = v.ybars[i];
        std::vector<uint8_t> deps;
        for (int32_t i = 0; i < v.ndeps; ++i) put_i32(&deps, v.depvars[i]);
        if (set(at++, deps.data(), deps.size())) return interp.break_flag;
    }
    return interp.break_flag;
}

// ---- import: reading the pair -----------------------------------------------------------

// A field of r as an integer: a finite number whose truncation lies in
// lo..hi.
bool int_field(double x, int64_t lo, int64_t hi, int64_t *out)
{
    // Missing values are finite doubles from MATH_MISSING upwards, so isfinite alone would let
    // them through.
    if (!std::isfinite(x) || x >= MATH_MISSING) return false;
    // The range is tested on the double before the cast, because converting an out-of-range double
    // to an integer is undefined. Fractions are dropped: 2.9 reads as 2, and -0.5 passes a lower
    // limit of 0 as 0.
    const double t = std::trunc(x);
    if (t < (double)lo || t > (double)hi) return false;
    *out = (int64_t)t;
    return true;
}

// Both values are borrowed. Nothing here checks an index, so import_pair has to settle the shapes
// before cells and strings are read.
struct pair_in {
    const KavuValue *r;
    const KavuValue *s;
    // A view does not hold its cells as one plain array, so it is read through kv_view_get.
    double at(int64_t i) const { return r->view ? kv_view_get(r, 0, i) : static_cast<const double *>(r->data)[i]; }
    std::string_view str(int i) const
    {
        // Reads the element array directly, which is why import_pair refuses a view for s. The
        // result points into the string's own storage and is not a copy.
        const void *e = static_cast<void *const *>(s->data)[i];
        return std::string_view(kv_str_bytes(e), (size_t)kv_str_len(e));
    }
    bool get(int64_t i, int64_t lo, int64_t hi, int64_t *out) const { return int_field(at(i), lo, hi, out); }
    bool get32(int64_t i, int64_t lo, int64_t hi, int32_t *out) const
    {
        int64_t v;
        if (!get(i, lo, hi, &v)) return false;
        *out = (int32_t)v;
        return true;
    }
    // On failure *out keeps its old value. The callers keep hi within 255, so the narrowing loses
    // nothing.
    bool get8(int64_t i, int64_t lo, int64_t hi, uint8_t *out) const
    {
        int64_t v;
        if (!get(i, lo, hi, &v)) return false;
        *out = (uint8_t)v;
        return true;
    }
};

// The payload an import makes, decoded and checked.
struct decoded {
    // Filled by decode and handed to make_object only when decode returns 0; after any other
    // result it may be half filled.
    int32_t attr = 0;
    int32_t nvars = 0, ndeps = 0;
    double ybar = 0;
    int32_t depvar = 0;
    char depname[132] = "";
    int32_t cap = 0, depcap = 0, nterms = 0, ncols = 0, kept = 0, terms_cap = 0, matsize = 0;
    double nobs = 0;
    uint8_t constant = 0, centre = 0, sstype = 0, aw_norm = 0;
    std::vector<int32_t> vars, depvars;
    std::vector<uint8_t> kinds, area;  // area: current layout, little-endian, end word included
    std::vector<double> ybars;
};

// A list of 32-bit (wide) or 16-bit integers of the given count: each a
// dataset variable number from lo to the number of variables.
bool read_numbers(std::string_view b, int32_t count, bool wide, bool big, int32_t lo, std::vector<int32_t> *out)
{
    const size_t w = wide ? 4 : 2;
    // The exact length is required before the vector is sized, so a large count cannot cause a
    // large allocation without the bytes to match. Three variables need 12 bytes wide or 6 bytes
    // narrow.
    if (b.size() != w * (size_t)count) return false;
    // The limit is the variable count of the dataset now in memory, so the same pair can be
    // accepted with one dataset and refused with another.
    const int32_t K = (int32_t)dsa_sys.mirror.K;
    out->resize((size_t)count);
    const auto *p = reinterpret_cast<const uint8_t *>(b.data());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = wide ? rd_i32(p + w * i, big) : rd_i16(p + w * i, big);
        if (v < lo || v > K) return false;
        (*out)[(size_t)i] = v;
    }
    return true;
}

// Reads the nterms records of the term string in either layout and byte
// order and writes them in the current layout into d->area, checking each:
// its exact length, 1 to 8 variables, cells not negative, positions inside
// the model's variables, the kind and operator bytes, the error-term link,
// and each cell's column inside the design. The area must end with its end
// word exactly at the end of the string, and the converted area must fit
// cap bytes.
bool read_terms(std::string_view in, const kind_info &k, bool older, bool big, int64_t cap, decoded *d)
{
    // Each record passes through three stages: its header and exact length are checked, a new
    // header is written, then positions, byte arrays and cells are copied with 16-bit fields
    // widened. On a false result d->area may hold part of the terms.
    const auto *a = reinterpret_cast<const uint8_t *>(in.data());
    const int64_t t = (int64_t)in.size();
    const int arrays = arrays_of(k);
    const int w = older ? 2 : 4;                 // width of the integer fields
    // The older head is length 4, error term 4, rank 2, variable count 1, cell count 2 and one
    // flag byte, 14 in all. The current one widens rank and cell count to 4 bytes, which moves
    // every field after the rank.
    const int head = older ? 14 : ANOVA_REC_HEAD;
    // Cell columns as stored.
    int64_t lo, hi;
    if (k.manova) {
        // In the manova kinds the stored columns are counted after the dependent variables. With 2
        // of them and 5 design columns the range is 2 to 6, or 3 to 7 for version 10.
        lo = k.v10 ? d->ndeps + 1 : d->ndeps;
        hi = lo + d->ncols - 1;
    } else {
        // With 5 design columns the range is 1 to 5, or 2 to 6 for version 10. With no columns hi
        // falls below lo and every cell is refused.
        lo = k.v10 ? 2 : 1;
        hi = lo + d->ncols - 1;
    }
    auto rdw = [&](int64_t at) { return older ? rd_i16(a + at, big) : rd_i32(a + at, big); };
    d->area.clear();
    int64_t pos = 0;
    for (int32_t term = 0; term < d->nterms; ++term) {
        // Needs room for the head and the 4-byte end word before any field is read. This also ends
        // the loop early when nterms claims more records than the string holds.
        if (pos + head + 4 > t) return false;
        const int32_t len = rd_i32(a + pos, big);
        const int32_t errterm = rd_i32(a + pos + 4, big);
        const int32_t rank = rdw(pos + 8);
        const int nv = a[pos + (older ? 10 : 12)];
        const int32_t ncells = older ? rd_i16(a + pos + 11, big) : rd_i32(a + pos + 13, big);
        const uint8_t hascont = a[pos + (older ? 13 : 17)];
        // The variable count is limited before it enters the size formulas, and a negative cell
        // count would shrink the expected length.
        if (len <= 0 || nv < 1 || nv > ANOVA_MAX_VARS || ncells < 0 || hascont > 1) return false;
        // A stored cell is its column, then for each variable a field of width w and a 32-bit
        // integer. In the older layout with two variables that is 2 + 6 * 2 = 14 bytes.
        const int64_t cell_in = w + (int64_t)(w + 4) * nv;
        // An older record of a current kind with two variables and three cells must be 14 + 4 * 2
        // + 3 * 14 = 64 bytes long.
        const int64_t want = head + (int64_t)(w + arrays) * nv + (int64_t)ncells * cell_in;
        // Once the length matches exactly and the end word still fits behind it, the reads further
        // down stay inside the string without tests of their own.
        if (len != want || pos + len + 4 > t) return false;
        // A link is -1, -2 or the index of a term. It is compared with nterms and not with the
        // terms read so far, so it may point to a later one.
        if (!(errterm == -1 || errterm == -2 || (errterm >= 0 && errterm < d->nterms))) return false;
        const int64_t out_len = ANOVA_REC_HEAD + (int64_t)(4 + arrays) * nv + (int64_t)ncells * (4 + 8LL * nv);
        // Tested before the area grows, with 4 bytes kept back for the end word.
        if ((int64_t)d->area.size() + out_len + 4 > cap) return false;
        const size_t r0 = d->area.size();
        d->area.resize(r0 + (size_t)ANOVA_REC_HEAD, 0);
        // This pointer lasts only until the area grows again, so the whole header is written
        // before the first put_i32.
        uint8_t *o = d->area.data() + r0;
        wr_u32(o, (uint32_t)out_len);
        wr_u32(o + 4, (uint32_t)errterm);
        wr_u32(o + 8, (uint32_t)rank);
        o[12] = (uint8_t)nv;
        wr_u32(o + 13, (uint32_t)ncells);
        o[17] = hascont;
        int64_t at = pos + head;
        for (int j = 0; j < nv; ++j, at += w) {
            // Positions count from 0 in the model's own variable list; they are not dataset
            // variable numbers.
            const int32_t p = rdw(at);
            if (p < 0 || p >= d->nvars) return false;
            put_i32(&d->area, p);
        }
        for (int q = 0; q < arrays; ++q)
            for (int j = 0; j < nv; ++j, ++at) {
                // The conditional operator binds more loosely than &&, so the tighter limit of 1
                // applies just to the first of two arrays, and operators may go up to 2.
                const uint8_t b = a[at];
                // Two arrays: kinds (0 factor, 1 continuous) then operators;
                // one: operators (1 interaction, 2 nesting, 0 after the last).
                if (arrays == 2 && q == 0 ? b > 1 : b > 2) return false;
                d->area.push_back(b);
            }
        for (int32_t c = 0; c < ncells; ++c) {
            const int32_t col = rdw(at);
            at += w;
            if (col < lo || col > hi) return false;
            put_i32(&d->area, col);
            for (int j = 0; j < nv; ++j) {
                // This field is widened with its sign kept; the integer after it has 32 bits in
                // both layouts.
                put_i32(&d->area, rdw(at));
                at += w;
                put_i32(&d->area, rd_i32(a + at, big));
                at += 4;
            }
        }
        pos += len;
    }
    // After the last term exactly one zero word must remain. A model with no terms therefore has a
    // 4-byte string, the smallest length decode accepts.
    if (pos + 4 != t || rd_i32(a + pos, big) != 0) return false;
    put_i32(&d->area, 0);
    return true;
}

// Decodes and checks the whole pair; 0, 459 or 950.
int decode(const pair_in &in, const kind_info &k, bool older, decoded *d)
{
    // The scalar cells come first, then the agreement between them, then the strings, because the
    // counts set the lengths the strings must have. Cell 0 and the row's width were settled by
    // import_pair.
    int64_t mark;
    if (!in.get(1, 0, I32_MAX, &mark)) return BAD;
    d->attr = (int32_t)mark;
    // The byte order of the integers in the strings: 1 big-endian, 2 little.
    if (!in.get(4, 1, 2, &mark)) return BAD;
    const bool be = mark == 1;
    // The older capacities are doubled further down. Halving their limit here keeps the product in
    // 32 bits: 1073741823 becomes 2147483646.
    const int64_t cap_hi = older ? I32_MAX / 2 : I32_MAX;
    const int64_t ms_lo = 10, ms_hi = edition::matsize_max;
    int32_t t = 0, nvars_rec = 0, ndeps_rec = 0;
    if (!in.get32(5, 0, I32_MAX, &d->nvars)) return BAD;
    if (k.manova) {
        // At least one dependent variable is required, and the term area needs 4 bytes for its end
        // word.
        if (!in.get32(6, 1, I32_MAX, &d->ndeps) || !in.get32(7, 4, I32_MAX, &t)) return BAD;
        if (!in.get32(8, 0, I32_MAX, &ndeps_rec) || !in.get32(9, 0, cap_hi, &d->depcap) ||
            !in.get32(10, 0, I32_MAX, &nvars_rec) || !in.get32(11, 0, cap_hi, &d->cap) ||
            !in.get32(12, 0, I32_MAX, &d->nterms) || !in.get32(13, 0, I32_MAX, &d->ncols) ||
            !in.get32(14, -I32_MAX - 1, I32_MAX, &d->kept) || !in.get8(16, 0, 1, &d->constant) ||
            !in.get8(17, 0, 255, &d->centre) || !in.get8(18, 0, 255, &d->sstype) ||
            !in.get32(21, 0, I32_MAX, &d->terms_cap) || !in.get32(22, ms_lo, ms_hi, &d->matsize))
            return BAD;
        // Read for version 10 alone; for the other kinds the cell is ignored and the field stays
        // 0.
        if (k.v10 && !in.get8(19, 0, 255, &d->aw_norm)) return BAD;
        // Kept as a double, so a fraction or a missing value is carried over as it stands.
        d->nobs = in.at(15);
        if (ndeps_rec != d->ndeps) return BAD;
    } else {
        if (!in.get32(6, 4, I32_MAX, &t)) return BAD;
        if (!in.get32(8, 0, I32_MAX, &d->depvar) || !in.get32(9, 0, I32_MAX, &nvars_rec) ||
            !in.get32(10, 0, cap_hi, &d->cap) || !in.get32(11, 0, I32_MAX, &d->nterms) ||
            !in.get32(12, 0, I32_MAX, &d->ncols) || !in.get8(13, 0, 1, &d->constant) ||
            !in.get8(14, 0, 255, &d->centre) || !in.get8(15, 0, 255, &d->sstype) ||
            !in.get32(18, 0, I32_MAX, &d->terms_cap) || !in.get32(19, ms_lo, ms_hi, &d->matsize))
            return BAD;
        if (k.v10 && !in.get8(16, 0, 255, &d->aw_norm)) return BAD;
        d->ybar = in.at(7);
        // 0 is accepted for the dependent variable; anything else must be a variable number of the
        // dataset in memory.
        if (d->depvar > (int32_t)dsa_sys.mirror.K) return BAD;
    }
    // The variable count stands in the row twice, once from the payload's head and once from the
    // model record, and the two must agree.
    if (nvars_rec != d->nvars) return BAD;
    // The older layout counted its variable capacities in 16-bit units.
    if (older) {
        d->cap *= 2;
        d->depcap *= 2;
    }
    // Added in 64 bits, because ncols may be the largest 32-bit number and the constant would then
    // wrap the sum.
    if ((int64_t)d->attr != (int64_t)d->ncols + d->constant) return BAD;
    // The design within the limits a fit keeps to: the cross products hold
    // the design columns with one (current) or two (version 10) more, and
    // the manova kinds the dependent variables as well.
    if ((int64_t)d->ncols + (k.v10 ? 3 : 2) > d->matsize) return BAD;
    // The test above does not cover this one. With a matrix size of 10, a current manova of 8
    // columns passes it, but 3 dependent variables bring the sum to 11 and are refused here.
    if (k.manova && (int64_t)d->ndeps + d->ncols + (k.v10 ? 1 : 0) > d->matsize) return BAD;
    int at = 0;
    if (!k.manova) {
        const std::string_view name = in.str(at++);
        // The longest name taken, 129 bytes, and its terminator need 130 of the 132 bytes in
        // depname.
        if (name.size() > 129) return BAD;
        std::memcpy(d->depname, name.data(), name.size());
        d->depname[name.size()] = 0;
    }
    if (!read_numbers(in.str(at++), d->nvars, !older, be, 1, &d->vars)) return BAD;
    const std::string_view kinds = in.str(at++);
    if (kinds.size() != (size_t)d->nvars) return BAD;
    // The kinds are one byte each, so they need no byte order and are copied as they are. Their
    // range is 0 to 2 for version 10 and 1 to 3 for the current kinds.
    d->kinds.assign(kinds.begin(), kinds.end());
    for (uint8_t b : d->kinds)
        if (k.v10 ? b > 2 : b < 1 || b > 3) return BAD;
    const std::string_view area = in.str(at++);
    // The length given in the row must be that of the string itself, since the bound on the
    // converted area is worked out from it.
    if (area.size() != (size_t)t) return BAD;
    // Widening 16-bit fields to 32 bits at most doubles an area, so twice the old length is the
    // bound. A current area may not come out longer than it went in.
    if (!read_terms(area, k, older, be, older ? 2LL * t : (int64_t)t, d)) return BAD;
    if (k.manova) {
        d->ybars.resize((size_t)d->ndeps);
        // These cells exist because import_pair has already required the row to be 23 cells plus
        // the dependent variable count of cell 6.
        for (int32_t i = 0; i < d->ndeps; ++i) d->ybars[(size_t)i] = in.at(23 + i);
        if (!read_numbers(in.str(at++), d->ndeps, !older, be, 1, &d->depvars)) return BAD;
    }
    return 0;
}

// Makes the object from a checked payload description; 0 or 950.
int make_object(const char *name, const kind_info &k, const decoded &d)
{
    const uint64_t used = d.area.size();
    // Each variable takes 5 bytes, 4 for its number and 1 for its kind, and each dependent
    // variable 12, a number and a mean. Three variables and two dependent ones add 15 + 24 = 39
    // bytes to the head and the area. The copying below must use up exactly this size.
    const uint64_t size = (uint64_t)k.head + 5ULL * (uint64_t)d.nvars + used + (k.manova ? 12ULL * (uint64_t)d.ndeps : 0);
    auto *p = static_cast<uint8_t *>(nobj_alloc(name, MAT_CLASS_EST, d.attr, size));
    if (!p) return 950;
    nobj_rec *rec = nobj_record(p);
    // anova_kavu_export chooses the loader by this tag.
    rec->short1 = k.tag;
    rec->short2 = -1;
    // Clears the fields not written below, such as the weight byte of the current kinds.
    std::memset(p, 0, (size_t)size);
    uint8_t *q;
    if (k.manova) {
        using namespace manova_record;
        wr_u32(p, (uint32_t)d.nvars);
        wr_u32(p + 4, (uint32_t)d.ndeps);
        wr_u32(p + 8, (uint32_t)used);
        // The record image starts after three leading integers here and after two for anova; the
        // IM_ offsets are counted from that point.
        uint8_t *im = p + 12;
        wr_u32(im + IM_NDEPS, (uint32_t)d.ndeps);
        wr_u32(im + IM_DEPCAP, (uint32_t)d.depcap);
        wr_u32(im + IM_NVARS, (uint32_t)d.nvars);
        wr_u32(im + IM_CAP, (uint32_t)d.cap);
        wr_u32(im + IM_NTERMS, (uint32_t)d.nterms);
        wr_u32(im + IM_NCOLS, (uint32_t)d.ncols);
        wr_u32(im + IM_KEPT, (uint32_t)d.kept);
        std::memcpy(im + IM_NOBS, &d.nobs, 8);
        im[IM_CONSTANT] = d.constant;
        im[IM_CENTRE] = d.centre;
        im[IM_SSTYPE] = d.sstype;
        if (k.v10) im[IM_AWNORM] = d.aw_norm;
        wr_u32(im + IM_TERMS_CAP, (uint32_t)d.terms_cap);
        wr_u32(im + IM_MATSIZE, (uint32_t)d.matsize);
    } else {
        using namespace anova_image;
        wr_u32(p, (uint32_t)d.nvars);
        wr_u32(p + 4, (uint32_t)used);
        uint8_t *im = p + 8;
        std::memcpy(im + IM_YBAR, &d.ybar, 8);
        wr_u32(im + IM_DEPVAR, (uint32_t)d.depvar);
        // Copies the whole buffer. It started as zeros, so the bytes behind the name's terminator
        // are zero as well.
        std::memcpy(im + IM_DEPNAME, d.depname, sizeof d.depname);
        wr_u32(im + IM_NVARS, (uint32_t)d.nvars);
        wr_u32(im + IM_CAP, (uint32_t)d.cap);
        wr_u32(im + IM_NTERMS, (uint32_t)d.nterms);
        wr_u32(im + IM_NCOLS, (uint32_t)d.ncols);
        im[IM_CONSTANT] = d.constant;
        im[IM_CENTRE] = d.centre;
        im[IM_SSTYPE] = d.sstype;
        if (k.v10) im[IM_AW_NORM] = d.aw_norm;
        wr_u32(im + IM_TERMS_CAP, (uint32_t)d.terms_cap);
        wr_u32(im + IM_MATSIZE, (uint32_t)d.matsize);
    }
    // The lists follow the head without padding: variable numbers, kinds, term area, then for
    // manova the dependent variables and their means.
    q = p + k.head;
    for (int32_t i = 0; i < d.nvars; ++i) wr_u32(q + 4 * (size_t)i, (uint32_t)d.vars[(size_t)i]);
    q += 4 * (size_t)d.nvars;
    // With no variables the vector's data pointer may be null, which memcpy must not be given even
    // for a length of 0. The area needs no such test, as it holds at least its end word.
    if (d.nvars) std::memcpy(q, d.kinds.data(), (size_t)d.nvars);
    q += d.nvars;
    std::memcpy(q, d.area.data(), used);
    q += used;
    if (k.manova) {
        for (int32_t i = 0; i < d.ndeps; ++i) wr_u32(q + 4 * (size_t)i, (uint32_t)d.depvars[(size_t)i]);
        q += 4 * (size_t)d.ndeps;
        // Copied as bytes, since the one-byte kinds can leave q at an address that is not aligned
        // for a double.
        std::memcpy(q, d.ybars.data(), 8 * (size_t)d.ndeps);
    }
    return 0;
}

// The checks run from cheap to costly, and the object is made last, so a pair that is refused
// leaves no object behind. Results are 0, 110 for a name in use, 610 for a layout too new, the
// kind's own code for one too old, 459, 950 or the break flag.
int import_pair(const char *name, const KavuValue *r, const KavuValue *s, const kind_info &k)
{
    if (!name || !*name || std::strlen(name) > (size_t)NOBJ_NAME_MAX) return BAD;
    // r may be a view, because its cells are read through kv_view_get when needed; s may not.
    if (!r || !s || r->eltype != KV_REAL || r->rows != 1 || s->eltype != KV_STRING || s->view || s->rows != 1 ||
        s->cols != 4)
        return BAD;
    const pair_in in{r, s};
    // 1. Shapes.
    if (k.manova) {
        int64_t nd;
        // The width is tested first, so cell 6 exists when it is read. A count of 0 passes here
        // with 23 cells and is refused in decode.
        if (r->cols <= 22 || !in.get(6, 0, I32_MAX, &nd) || r->cols != 23 + nd) return BAD;
    } else if (r->cols != 20) {
        return BAD;
    }
    // 2. The layout.
    int64_t layout;
    if (!in.get(0, -I32_MAX - 1LL, I32_MAX, &layout)) return BAD;
    if (layout > k.layout) return 610;
    // The current kinds read layouts 3 and 2 and explain the refusal of anything lower; the
    // version 10 kinds read 2 and 1.
    if (layout < k.layout - 1) {
        if (!k.old_text) return BAD;
        err_print(std::string(k.old_text) + TEXT_TAIL);
        return k.old_code;
    }
    // An existing object of this name is not replaced. The test comes before decoding, so a clash
    // is reported ahead of faults in the contents.
    if (nobj_find(name, MAT_CLASS_EST, nullptr)) return 110;
    // 3.-5. Read, convert and check everything, then make the object.
    int rc;
    // The vectors in decode report lack of memory by throwing, which becomes the same 950 that
    // make_object returns when the object cannot be allocated.
    try {
        decoded d;
        rc = decode(in, k, layout == k.layout - 1, &d);
        if (rc == 0) rc = make_object(name, k, d);
    } catch (const std::bad_alloc &) {
        rc = 950;
    }
    if (rc) return rc;
    // A pending break gives a non-zero result although the object has been made.
    return interp.break_flag;
}

}  // namespace

// ---- the eight operations -------------------------------------------------------------

int anova_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const anova_model *m)
{
    // The view points into *m, so the model must outlive this call. The area's length is taken
    // from the stored payload, where it follows the variable count.
    export_view v;
    view_common(*m, &v);
    v.ybar = m->ybar;
    v.depvar = m->depvar;
    v.depname = m->depname;
    v.area = area_copy(m->terms, anova_rd32(static_cast<const uint8_t *>(stored) + 4));
    return export_pair(stored, r, s, ANOVA, v);
}

int anova10_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const anova10_model *m)
{
    export_view v;
    view_common(*m, &v);
    v.ybar = m->ybar;
    v.depvar = m->depvar;
    v.depname = m->depname;
    v.aw_norm = m->aw_norm;
    v.area = area_copy(m->terms, anova_rd32(static_cast<const uint8_t *>(stored) + 4));
    return export_pair(stored, r, s, ANOVA10, v);
}

template <class M>
int manova_export(const void *stored, KavuValue *r, KavuValue *s, const M *m, const kind_info &k)
{
    export_view v;
    view_common(m->am, &v);
    // Only one of the two models has this member. The branch is dropped at compile time for the
    // other, which works because this function is a template.
    if constexpr (requires { m->am.aw_norm; }) v.aw_norm = m->am.aw_norm;
    v.ndeps = m->ndeps;
    v.depcap = m->depcap;
    v.kept = m->kept;
    v.nobs = m->nobs;
    v.ybars = m->ybar.data();
    v.depvars = m->depvars.data();
    // The cells' columns as stored, counted from ndeps.
    v.area = area_copy(m->am.terms, anova_rd32(static_cast<const uint8_t *>(stored) + 8));
    // In the loaded model the columns count from the design's own start. With 3 dependent
    // variables the shift is 2, so column 1 is stored as 3, the lowest that read_terms accepts for
    // a current manova. The area is a copy, so the model keeps its columns.
    shift_cells(&v.area, k, m->ndeps - 1);
    return export_pair(stored, r, s, k, v);
}

int manova_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const manova_model *m)
{
    return manova_export(stored, r, s, m, MANOVA);
}

int manova10_model_to_kavu(const void *stored, KavuValue *r, KavuValue *s, const manova10_model *m)
{
    return manova_export(stored, r, s, m, MANOVA10);
}

int anova_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s)
{
    return import_pair(name, r, s, ANOVA);
}
int anova10_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s)
{
    return import_pair(name, r, s, ANOVA10);
}
int manova_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s)
{
    return import_pair(name, r, s, MANOVA);
}
int manova10_model_from_kavu(const char *name, const KavuValue *r, const KavuValue *s)
{
    return import_pair(name, r, s, MANOVA10);
}

int anova_kavu_import(const char *name, const KavuValue *r, const KavuValue *s)
{
    // Checks just enough of r to read the tag in cell 2. The chosen import tests the full shape,
    // and s too, which may still be null here.
    if (!r || r->eltype != KV_REAL || r->rows != 1 || r->cols < 3) return BAD;
    int64_t tag;
    // The tag is a 16-bit attribute of the object, hence the range.
    if (!int_field(pair_in{r, s}.at(2), -32768, 32767, &tag)) return BAD;
    switch (tag) {
    case ANOVA_OBJECT_TAG: return anova_model_from_kavu(name, r, s);
    case ANOVA10_OBJECT_TAG: return anova10_model_from_kavu(name, r, s);
    case MANOVA_OBJECT_TAG: return manova_model_from_kavu(name, r, s);
    case MANOVA10_OBJECT_TAG: return manova10_model_from_kavu(name, r, s);
    default: return BAD;
    }
}

int anova_kavu_export(const char *name, KavuValue *r, KavuValue *s)
{
    void *p = nobj_find(name, MAT_CLASS_EST, nullptr);
    if (!p) return 111;
    // Each case loads the model, exports it and frees it. The result is kept in rc, because the
    // export reads through pointers into the model and has to finish before the model is freed. A
    // model that cannot be loaded gives 459.
    switch (nobj_record(p)->short1) {
    case ANOVA_OBJECT_TAG: {
        anova_model *m = anova_model_load(p);
        if (!m) return BAD;
        const int rc = anova_model_to_kavu(p, r, s, m);
        anova_model_free(m);
        return rc;
    }
    case ANOVA10_OBJECT_TAG: {
        anova10_model *m = anova10_model_load(p);
        if (!m) return BAD;
        const int rc = anova10_model_to_kavu(p, r, s, m);
        anova10_model_free(m);
        return rc;
    }
    case MANOVA_OBJECT_TAG: {
        manova_model *m = manova_model_load(p);
        if (!m) return BAD;
        const int rc = manova_model_to_kavu(p, r, s, m);
        manova_model_free(m);
        return rc;
    }
    case MANOVA10_OBJECT_TAG: {
        manova10_model *m = manova10_model_load(p);
        if (!m) return BAD;
        const int rc = manova10_model_to_kavu(p, r, s, m);
        manova10_model_free(m);
        return rc;
    }
    default: return BAD;
    }
}
