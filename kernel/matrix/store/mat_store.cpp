// The named-matrix store: creating, storing, finding, reading and copying
// matrices of every class and storage.
#include "kernel/matrix/store/mat_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

// The store keeps each matrix as one named object: a header of MAT_HEADER_BYTES followed by full
// rows, a packed lower triangle or sparse entries. The shared matst.matrix_class selects the class
// that mat_create, mat_store and mat_lookup work in, so it must be set before they are called, and
// several functions here leave it changed. A matrix_handle is a view into the object and owns
// nothing; it goes stale once the object is freed or replaced. Textual references such as e(b) are
// split into a class letter and a name, and the letter gives the class to search.
mat_store_state matst;

namespace {

// Symmetric storage is only meaningful for a square matrix: its size is
// taken from the column count, so a taller matrix would be read past its
// end. Such requests are kept in full storage.
uint32_t effective_storage(uint32_t storage, int32_t rows, int32_t cols)
{
    if (storage == MAT_SYMMETRIC && rows != cols)
        return MAT_FULL;
    if (storage != MAT_SYMMETRIC && storage != MAT_SPARSE)
        return MAT_FULL;
    return storage;
}

// A null h is accepted for callers that want no view, and a null payload empties the view.
void fill_handle(matrix_handle *h, void *payload, uint32_t storage)
{
    if (h == nullptr)
        return;
    if (payload == nullptr) {
        *h = matrix_handle{};
        return;
    }
    named_matrix *m = static_cast<named_matrix *>(payload);
    h->payload = m;
    h->data = reinterpret_cast<double *>(reinterpret_cast<char *>(m) + MAT_HEADER_BYTES);
    h->storage = storage;
    h->entries = m->entries;
    h->rows = m->rows;
    h->cols = m->cols;
}

// Position in the packed lower triangle, stored row by row. (1, 2) is swapped to (2, 1) and gives
// 2 * 3 / 2 + 1 = 4, so both positions share one element.
int64_t sym_index(int32_t i, int32_t j)
{
    if (j > i)
        std::swap(i, j);
    return (int64_t)i * (i + 1) / 2 + j;
}

bool shape_ok(int32_t rows, int32_t cols)
{
    return rows >= 0 && cols >= 0;
}

// Allocates a matrix object of the current class; the payload or null (the
// store has printed its message).
named_matrix *alloc_matrix(const char *name, uint32_t storage, int32_t rows, int32_t cols,
                           int32_t entries, int16_t short2)
{
    // A negative size is reported in the same way as a lack of memory.
    if (!shape_ok(rows, cols))
        return static_cast<named_matrix *>(nobj_report_nomem(name, matst.matrix_class));
    int64_t n = mat_data_count(storage, rows, cols, entries);
    uint64_t bytes = (uint64_t)MAT_HEADER_BYTES + (uint64_t)n * 8u;
    // The byte count above may have wrapped, but it is unsigned and not used until this test has
    // passed.
    if (n < 0 || (uint64_t)n > (UINT64_MAX - MAT_HEADER_BYTES) / 8u)
        return static_cast<named_matrix *>(nobj_report_nomem(name, matst.matrix_class));
    void *p = nobj_alloc(name, matst.matrix_class, (int32_t)storage, bytes);
    if (p == nullptr)
        return nullptr;
    nobj_rec *r = nobj_record(p);
    r->short1 = 1;
    r->short2 = short2;
    named_matrix *m = static_cast<named_matrix *>(p);
    m->entries = entries;
    m->rows = rows;
    m->cols = cols;
    m->reserved = 0;
    return m;
}

double *data_of(named_matrix *m)
{
    return reinterpret_cast<double *>(reinterpret_cast<char *>(m) + MAT_HEADER_BYTES);
}

// Returns the text just after the opening parenthesis, or null for a plain name. The text
// "return(" fails the first test because its second character is not a parenthesis.
const char *class_reference_end(const char *tok)
{
    // r(  e(  return(
    if ((tok[0] == 'r' || tok[0] == 'e') && tok[1] == '(')
        return tok + 2;
    if (strncmp(tok, "return(", 7) == 0)
        return tok + 7;
    return nullptr;
}

// The separators of a matrix reference: parentheses do not separate.
const char REF_SEPS[] = " \\\"'`~:;,<>/?!@|#$%^&*-+=[]{}";
// With this set the parentheses separate too, so e(b) is read as the four tokens e, (, b and ),
// where REF_SEPS keeps it whole.
const char REF_SEPS_PARENS[] = " \\\"'`~:;,<>/?!@|#$%^&*-+=[]{}()";

}  // namespace

// The count is in doubles. A symmetric matrix of 3 columns needs 3 * 4 / 2 = 6, and 5 sparse
// entries need 10. The entries argument matters for sparse storage alone.
int64_t mat_data_count(uint32_t storage, int32_t rows, int32_t cols, int32_t entries)
{
    switch (storage) {
    case MAT_SYMMETRIC:
        return (int64_t)cols * (cols + 1) / 2;
    case MAT_SPARSE:
        return (int64_t)entries * 2;   // 16 bytes an entry
    default:
        return (int64_t)rows * cols;
    }
}

int mat_class_of_letter(char letter)
{
    switch (letter) {
    case 'm': return MAT_CLASS_GLOBAL;
    case 'r': return MAT_CLASS_R;
    case 'e': return MAT_CLASS_E;
    // This class moves with interp.local_kind, so it has to be worked out when it is needed and
    // not kept.
    case 'R': return interp.local_kind + MAT_RETPEND_OFFSET;
    default: return -1;
    }
}

// The label kind that belongs to a matrix class, or -1 for a class without one. The 64
// return-matrix kinds map by a fixed distance: NOBJ_RETURN_MATRIX + 5 has its row labels at
// NOBJ_RETURN_MATRIX + 69, its column labels 64 further on, and its scalars 128 below the matrix
// kind.
int mat_row_stripe_kind(int k)
{
    if (k == MAT_CLASS_GLOBAL) return 10;
    if (k == MAT_CLASS_R) return 23;
    if (k == MAT_CLASS_E) return 28;
    if (k >= NOBJ_RETURN_MATRIX && k <= NOBJ_RETURN_MATRIX + 63) return k + 64;
    return -1;
}

int mat_col_stripe_kind(int k)
{
    if (k == MAT_CLASS_GLOBAL) return 11;
    if (k == MAT_CLASS_R) return 24;
    if (k == MAT_CLASS_E) return 29;
    if (k >= NOBJ_RETURN_MATRIX && k <= NOBJ_RETURN_MATRIX + 63) return k + 128;
    return -1;
}

int mat_scalar_kind(int k)
{
    if (k == MAT_CLASS_GLOBAL) return NOBJ_SCALAR;
    if (k == MAT_CLASS_R) return 20;
    if (k == MAT_CLASS_E) return 25;
    if (k >= NOBJ_RETURN_MATRIX && k <= NOBJ_RETURN_MATRIX + 63) return k - 128;
    return -1;
}

// Makes a matrix without setting its elements; the caller has to fill them. An object of the same
// storage and shape is reused and still holds its old values.
named_matrix *mat_create(matrix_handle *h, const char *name, uint32_t storage, int32_t rows, int32_t cols)
{
    // No entry count is known at this point, so a sparse request is made full.
    storage = effective_storage(storage == MAT_SPARSE ? MAT_FULL : storage, rows, cols);
    int32_t attr = 0;
    void *old = nobj_find(name, matst.matrix_class, &attr);
    if (old) {
        named_matrix *m = static_cast<named_matrix *>(old);
        if ((uint32_t)attr == storage && m->rows == rows && m->cols == cols) {
            fill_handle(h, m, storage);
            return m;
        }
        // The old object goes before the new one is allocated, so after a failure the name has no
        // matrix in this class. mat_store works in the opposite order.
        nobj_free(old);
    }
    named_matrix *m = alloc_matrix(name, storage, rows, cols, 0, -1);
    if (m == nullptr) {
        fill_handle(h, nullptr, MAT_FULL);
        return nullptr;
    }
    fill_handle(h, m, storage);
    return m;
}

// Stores rows r0 to r1 and columns c0 to c1 of src, both ends included, where a row of src has
// stride elements. An end just below its start gives an empty dimension.
named_matrix *mat_store(const char *name, uint32_t storage, const double *src, int64_t stride, int32_t r0,
                        int32_t r1, int32_t c0, int32_t c1)
{
    int32_t rows = r1 - r0 + 1, cols = c1 - c0 + 1;
    if (rows < 0) rows = 0;
    if (cols < 0) cols = 0;
    storage = effective_storage(storage, rows, cols);
    auto at = [&](int32_t i, int32_t j) { return src[(int64_t)(r0 + i) * stride + (c0 + j)]; };

    int32_t entries = 0;
    if (storage == MAT_SPARSE) {
        int64_t nz = 0;
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j < cols; j++)
                if (at(i, j) != 0.0)
                    nz++;
        // An entry takes 16 bytes and a full element 8, so sparse storage pays while fewer than
        // half the elements are nonzero. In a 10 by 10 matrix 49 nonzeros (784 bytes) stay sparse,
        // and 50 (800 bytes) make it full.
        if (16 * nz >= 8 * (int64_t)rows * cols)
            storage = MAT_FULL;
        entries = (int32_t)nz;
    }

    int32_t attr = 0;
    void *old = nobj_find(name, matst.matrix_class, &attr);
    int16_t short2 = -1;
    named_matrix *m = nullptr;
    if (old) {
        named_matrix *om = static_cast<named_matrix *>(old);
        // short2 is carried from the old object to its replacement; a new name starts with -1.
        short2 = nobj_record(old)->short2;
        if ((uint32_t)attr == storage && om->rows == rows && om->cols == cols && om->entries == entries) {
            m = om;
            // Clearing old marks the object as reused, so the release at the end does not free the
            // matrix just written.
            old = nullptr;
        }
    }
    if (m == nullptr) {
        // The new object is made before the old one goes, so that a source
        // inside the old matrix stays readable while it is copied.
        m = alloc_matrix(name, storage, rows, cols, entries, short2);
        if (m == nullptr)
            return nullptr;
    }
    m->entries = entries;
    m->reserved = 0;
    double *d = data_of(m);
    if (storage == MAT_FULL) {
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j < cols; j++)
                d[(int64_t)i * cols + j] = at(i, j);
    } else if (storage == MAT_SYMMETRIC) {
        // The lower triangle of the source is read and the upper one is ignored, so nothing here
        // notices a source that is not symmetric.
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j <= i; j++)
                d[sym_index(i, j)] = at(i, j);
    } else {
        mat_sparse_entry *e = reinterpret_cast<mat_sparse_entry *>(d);
        int32_t k = 0;
        // The entries must be written in row-major order, because mat_el finds them by binary
        // search.
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j < cols; j++) {
                double v = at(i, j);
                if (v != 0.0)
                    e[k++] = mat_sparse_entry{v, i, j};
            }
    }
    if (old)
        nobj_free(old);
    return m;
}

// Null means that the current class has no such matrix. An empty matrix still gives a non-null
// pointer, the address just after its header, which must not be read.
double *mat_lookup(const char *name, matrix_handle *h)
{
    int32_t attr = 0;
    void *p = nobj_find(name, matst.matrix_class, &attr);
    fill_handle(h, p, (uint32_t)attr);
    if (p == nullptr)
        return nullptr;
    return data_of(static_cast<named_matrix *>(p));
}

// Positions count from zero and are not checked, so the caller must keep them inside the matrix. A
// position without a sparse entry reads as 0.
double mat_el(const matrix_handle *h, int32_t row, int32_t col)
{
    switch (h->storage) {
    case MAT_SYMMETRIC:
        return h->data[sym_index(row, col)];
    case MAT_SPARSE: {
        // Entries are in row-major order: a binary search for the position.
        const mat_sparse_entry *e = reinterpret_cast<const mat_sparse_entry *>(h->data);
        // Positions are compared as one number, row * cols + col: with 4 columns, (2, 1) is 9. The
        // product is 64-bit because it can exceed an int32_t.
        int64_t want = (int64_t)row * h->cols + col;
        int64_t lo = 0, hi = h->entries;
        while (lo < hi) {
            int64_t mid = lo + (hi - lo) / 2;
            int64_t pos = (int64_t)e[mid].row * h->cols + e[mid].col;
            if (pos == want)
                return e[mid].value;
            if (pos < want)
                lo = mid + 1;
            else
                hi = mid;
        }
        return 0.0;
    }
    default:
        return h->data[(int64_t)row * h->cols + col];
    }
}

// On a symmetric matrix one write changes both (row, col) and (col, row). A sparse matrix is left
// unchanged, without a report.
void mat_put_el(const matrix_handle *h, int32_t row, int32_t col, double value)
{
    if (h->storage == MAT_FULL)
        h->data[(int64_t)row * h->cols + col] = value;
    else if (h->storage == MAT_SYMMETRIC)
        h->data[sym_index(row, col)] = value;
}

// True means that the copy was refused; false comes back after a copy and also for an absent
// matrix, with dst untouched.
bool mat_copy_full(const char *name, double *dst)
{
    matrix_handle h;
    if (mat_lookup(name, &h) == nullptr)
        return false;
    int64_t n = (int64_t)h.rows * h.cols;
    // The limit applies to the number of elements, not to one dimension: with matsize 400 a 20 by
    // 20 matrix is copied and a 20 by 21 one is refused.
    if (n > ksettings.matsize || h.storage != MAT_FULL)
        return true;
    if (n)
        memcpy(dst, h.data, (size_t)n * sizeof(double));
    return false;
}

bool mat_copy_out(const char *name, double *dst, int64_t stride)
{
    matrix_handle h;
    if (mat_lookup(name, &h) == nullptr)
        return false;
    // The rows are held to stride too, so a square buffer of stride by stride is large enough for
    // any matrix accepted here.
    if (h.rows > stride || h.cols > stride)
        return true;
    if (h.storage == MAT_SYMMETRIC) {
        for (int32_t i = 0; i < h.rows; i++)
            for (int32_t j = 0; j <= i; j++)
                dst[(int64_t)i * stride + j] = h.data[sym_index(i, j)];
        // The upper triangle is mirrored from dst itself, so the loop above must have finished the
        // lower one.
        for (int32_t i = 0; i < h.rows; i++)
            for (int32_t j = i + 1; j < h.cols; j++)
                dst[(int64_t)i * stride + j] = dst[(int64_t)j * stride + i];
    } else if (h.storage == MAT_SPARSE) {
        // The entries list nonzero elements alone, so the block is cleared before they are put in
        // place.
        for (int32_t i = 0; i < h.rows; i++)
            for (int32_t j = 0; j < h.cols; j++)
                dst[(int64_t)i * stride + j] = 0.0;
        const mat_sparse_entry *e = reinterpret_cast<const mat_sparse_entry *>(h.data);
        for (int32_t k = 0; k < h.entries; k++)
            dst[(int64_t)e[k].row * stride + e[k].col] = e[k].value;
    } else {
        for (int32_t i = 0; i < h.rows; i++)
            if (h.cols)
                memcpy(dst + (int64_t)i * stride, h.data + (int64_t)i * h.cols, (size_t)h.cols * sizeof(double));
    }
    return false;
}

// Frees everything global under the name: the matrix, its row and column labels (kinds 10 and 11)
// and a scalar of the same name.
void mat_drop_global(const char *name)
{
    // mat_create_global relies on this setting when it calls mat_create straight afterwards.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    nobj_free(nobj_find_payload(name, MAT_CLASS_GLOBAL));
    ms_drop(name, 10, 0);
    ms_drop(name, 11, 0);
    nobj_free(nobj_find_payload(name, NOBJ_SCALAR));
}

int mat_create_global(matrix_handle *h, const char *name, uint32_t storage, int32_t rows, int32_t cols)
{
    mat_drop_global(name);
    if (mat_create(h, name, storage, rows, cols) == nullptr)
        return 950;
    int rc = ms_set_default_both(name, MAT_CLASS_GLOBAL);
    // A pending break counts as a failure with code 1, so an interrupted call does not leave the
    // new matrix behind.
    if (rc == 0 && interp.break_flag)
        rc = 1;
    if (rc) {
        mat_drop_global(name);
        // The object is gone by now, and the emptied handle keeps the caller from using its
        // address.
        fill_handle(h, nullptr, MAT_FULL);
    }
    return rc;
}

// Elements need not match exactly; small differences relative to the diagonal pass. An absent
// matrix counts as symmetric. matst.matrix_class stays at matrix_kind afterwards.
bool mat_is_symmetric(const char *name, int matrix_kind)
{
    matst.matrix_class = matrix_kind;
    matrix_handle h;
    if (mat_lookup(name, &h) == nullptr)
        return true;
    if (h.storage == MAT_SYMMETRIC)
        return true;
    if (h.rows != h.cols)
        return false;
    int32_t n = h.rows;
    std::vector<double> d(n);
    for (int32_t i = 0; i < n; i++) {
        double a = mat_el(&h, i, i);
        // The diagonal sets the scale for near, and a missing value there counts as 1.
        d[i] = double_is_missing(a) ? 1.0 : std::fabs(a);
    }
    // Whether the pair (i, j), j < i, of unequal elements is close enough.
    auto near = [&](int32_t i, int32_t j, double aij, double aji) {
        // Just unequal pairs get here, so two identical missing values have already passed, while
        // a missing value against anything else fails.
        if (double_is_missing(aij) || double_is_missing(aji))
            return false;
        double m = aij - aji;
        // The difference may reach 1e-8 times the root of d[i] * d[j]: with diagonals 4 and 9 that
        // is 6e-8. Squaring both sides avoids the root.
        if (m * m <= 1e-16 * d[i] * d[j])
            return true;
        // With a zero on the diagonal the scale above vanishes, and the test below takes the
        // element itself as scale: for 3 it allows 4e-8.
        if (d[i] != 0.0 && d[j] != 0.0)
            return false;
        return !(std::fabs(m) > 1e-8 * std::fabs(aij) + 1e-8);
    };
    if (h.storage == MAT_FULL) {
        // Each pair is judged alone, so the pairs may be taken in square
        // tiles, whose columns stay in the cache while their rows are read.
        const double *a = h.data;
        const int64_t ld = h.cols;
        constexpr int32_t TILE = 64;
        // The tiles cover the lower triangle, and ending j at i leaves out the diagonal. For n =
        // 100 they start at (0, 0), (64, 0) and (64, 64).
        for (int32_t i0 = 0; i0 < n; i0 += TILE)
            for (int32_t j0 = 0; j0 <= i0; j0 += TILE)
                for (int32_t i = i0; i < std::min(i0 + TILE, n); i++)
                    for (int32_t j = j0, jend = std::min(j0 + TILE, i); j < jend; j++) {
                        double aij = a[i * ld + j], aji = a[j * ld + i];
                        if (aij != aji && !near(i, j, aij, aji))
                            return false;
                    }
        return true;
    }
    // Full and symmetric storage have returned by now, so what remains is sparse and goes through
    // the search in mat_el.
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = 0; j < i; j++) {
            double aij = mat_el(&h, i, j), aji = mat_el(&h, j, i);
            if (aij != aji && !near(i, j, aij, aji))
                return false;
        }
    return true;
}

int mat_name_check(const char *name, bool noisy)
{
    if (name == nullptr || name[0] == '\0') {
        if (noisy)
            err_nothing_found_name("");
        return 198;
    }
    size_t len = strlen(name);
    // The length limit counts characters, not bytes, so a name with accented letters is not cut
    // short by its encoding.
    bool bad = ustr_len(name, (int64_t)len) > MAT_NAME_MAX_CHARS;
    static const char forbidden[] = "\\'\"!@#$%^&*()-+=[]{}:;,~<>?/|.";
    // Scanning bytes is enough: the forbidden characters are ASCII, and no byte of a longer UTF-8
    // character falls in that range.
    for (size_t i = 0; !bad && i < len; i++)
        if (strchr(forbidden, name[i]))
            bad = true;
    if (!bad && name[0] != '_' && ustr_starts_with_letter(name, (int64_t)len) != 1)
        bad = true;
    if (bad) {
        if (noisy)
            err_name_msg(1, name);
        return 198;
    }
    return 0;
}

// The search uses the class set by the caller. With a null h the name alone is checked and the
// store is not consulted.
int mat_find_checked(const char *name, matrix_handle *h)
{
    if (int rc = mat_name_check(name, true))
        return rc;
    if (h == nullptr)
        return 0;
    if (mat_lookup(name, h) == nullptr) {
        std::string msg = std::string("matrix ") + name + " not found\n";
        interp.output_level = 3;
        disp_text(msg.c_str());
        return 111;
    }
    return 0;
}

int mat_ref_text(const char *text, std::string *ref)
{
    // The parser is given a writable copy, so the caller's text stays as it was.
    std::string line = text ? text : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, line.data());
    char parsed[256] = {};
    if (int rc = mat_parse_classname(&pc, parsed, 1))
        return rc;
    const std::string name = parsed + 1;
    switch (parsed[0]) {
    case 'r': *ref = "r(" + name + ")"; break;
    case 'e': *ref = "e(" + name + ")"; break;
    case 'R': *ref = "return(" + name + ")"; break;
    default: *ref = name; break;
    }
    return 0;
}

// Writes the class letter followed by the name into out, so return(x) gives "Rx" and a plain x
// gives "mx". Mode 2 adds the rules for setting a result: r() is refused, e() needs an e-class
// program and return() an r-class one.
int mat_parse_classname(parse_ctx *tok, char *out, int mode)
{
    parse_save before;
    parse_ctx_save(tok, &before);
    const char *t = tok_next(tok, REF_SEPS);
    if (t[0] == '\0')
        return err_report(198);
    const char *ref = class_reference_end(t);
    if (ref == nullptr) {
        // Parentheses are forbidden in names, so a word such as x(1) that is not a class reference
        // fails here.
        if (int rc = mat_name_check(t, true))
            return rc;
        out[0] = 'm';
        strcpy(out + 1, t);
        return 0;
    }
    char letter = t[0] == 'r' && t[1] == 'e' ? 'R' : t[0];
    if (mode == 2) {
        if (letter == 'r')
            return err_report(198);
        if (letter == 'e' && interp.class_word != 'e') {
            interp.output_level = 3;
            disp_text("non e-class program may not set e()\n");
            return 152;
        }
        if (letter == 'R' && interp.class_word != 'r') {
            interp.output_level = 3;
            disp_text("non r-class program may not set r()\n");
            return 151;
        }
    }
    // The first read took the reference as one word. The parser goes back to its start and reads
    // it again in pieces, which also accepts blanks inside the parentheses.
    parse_ctx_restore(tok, &before);
    tok_next(tok, REF_SEPS_PARENS);   // the word
    if (strcmp(tok_next(tok, REF_SEPS_PARENS), "(") != 0)
        return err_report(198);
    std::string name = tok_next(tok, REF_SEPS_PARENS);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    if (strcmp(tok_next(tok, REF_SEPS_PARENS), ")") != 0)
        return err_report(198);
    out[0] = letter;
    strcpy(out + 1, name.c_str());
    return 0;
}

namespace {

// Splits a reference text into its class letter and name; false when the
// text is not of a reference form.
bool split_ref(const char *matname_ref, char *letter, std::string &name)
{
    const char *ref = class_reference_end(matname_ref);
    if (ref == nullptr) {
        *letter = 'm';
        name = matname_ref;
        return true;
    }
    // The closing parenthesis must be the last character: "e(b)" gives the name b, while "e(b" and
    // "e(b)x" are refused.
    size_t n = strlen(ref);
    if (n == 0 || ref[n - 1] != ')')
        return false;
    *letter = (matname_ref[0] == 'r' && matname_ref[1] == 'e') ? 'R' : matname_ref[0];
    name.assign(ref, n - 1);
    return true;
}

// Resolves a reference to a view, materialising a standard estimation
// matrix into "<mat1>". 0, 1 when absent, or the materialising code.
int resolve_ref(const char *matname_ref, matrix_handle *h)
{
    char letter;
    std::string name;
    if (!split_ref(matname_ref, &letter, name)) {
        *h = matrix_handle{};
        return 1;
    }
    matst.matrix_class = mat_class_of_letter(letter);
    if (mat_lookup(name.c_str(), h))
        return 0;
    // The other classes have no fallback; the standard estimation matrices are reached through e()
    // alone.
    if (letter != 'e')
        return 1;
    const char *canon = eret_matrix_canon(name.c_str());
    if (canon == nullptr || nobj_find_payload(canon, MAT_CLASS_EST) == nullptr)
        return 1;
    if (int rc = eret_std_to_mat1(canon))
        return rc;
    // The built matrix is a global one, so the class changes for this lookup and stays changed.
    // The view shows the shared \"<mat1>\" and holds until that is built again.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return mat_lookup("<mat1>", h) ? 0 : 1;
}

}  // namespace

// Mode 1 gives the rows, mode 2 the columns and any other mode their product, the number of
// doubles mat_fetch_spec will write: 12 for a 3 by 4 matrix.
int mat_lookup_spec(const char *matname_ref, int64_t *out, int mode)
{
    matrix_handle h;
    int rc = resolve_ref(matname_ref, &h);
    if (rc) {
        // Just the absent case sets out to -1; after any other code it keeps its former value.
        if (rc == 1)
            *out = -1;
        return rc;
    }
    *out = mode == 1 ? h.rows : mode == 2 ? h.cols : (int64_t)h.rows * h.cols;
    return 0;
}

// Writes the elements row by row without gaps. There is no size argument, so the caller must have
// made room for rows * cols doubles.
int mat_fetch_spec(const char *matname_ref, double *dst)
{
    matrix_handle h;
    int rc = resolve_ref(matname_ref, &h);
    if (rc)
        return rc;
    for (int32_t i = 0; i < h.rows; i++)
        for (int32_t j = 0; j < h.cols; j++)
            *dst++ = mat_el(&h, i, j);
    return 0;
}

// Maps the name used in e() to the one the estimation class stores it under. The match is
// case-sensitive, and Cns is known from interp.version 1100 on; null means no standard matrix.
const char *eret_matrix_canon(const char *name)
{
    if (strcmp(name, "b") == 0)
        return "_b";
    if (strcmp(name, "V") == 0)
        return "VCE";
    if (strcmp(name, "Cns") == 0 && interp.version >= 1100)
        return "Cns";
    return nullptr;
}

int eret_std_to_mat1(const char *name)
{
    int64_t m = ksettings.matsize;
    // The work area holds matsize squared doubles for the length of the call, and is freed whether
    // or not the build succeeds.
    double *work = static_cast<double *>(mem_alloc((size_t)(m * m) * sizeof(double)));
    if (work == nullptr)
        return err_report(909);
    int rc = emat_materialise(name, work);
    mem_free(work);
    return rc;
}

// Exchanges the stored VCE with a block of A, whose rows have matsize elements. The block starts
// at (2, 2) and its lower triangle becomes the new VCE, while the old VCE goes to the top left
// corner of A. True means refused, with nothing changed. The caller sets the class to search.
bool eret_V_copy(double *A, int32_t k, double *tmp)
{
    (void)tmp;
    matrix_handle h;
    if (mat_lookup("VCE", &h) == nullptr)
        return true;
    int64_t ms = ksettings.matsize;
    if (h.storage != MAT_SYMMETRIC || h.cols != k - 1 || h.cols > ms)
        return true;
    int32_t n = h.cols;
    // The rows must go upwards. A(2, 2) is read as the first block element at i = 0 and
    // overwritten at i = 2; in the reverse order its value would be lost.
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j <= i; j++) {
            double &stored = h.data[sym_index(i, j)];
            double &block = A[(int64_t)(i + 2) * ms + (j + 2)];
            double old = stored;
            stored = block;
            // Row i of A lies above block row i, which is the one being
            // read, so every block element is read before it is written.
            A[(int64_t)i * ms + j] = old;
        }
    // The old VCE came from a packed triangle, so its upper half in A is filled from the lower
    // one.
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = i + 1; j < n; j++)
            A[(int64_t)i * ms + j] = A[(int64_t)j * ms + i];
    return false;
}
