// The named-matrix store: every matrix kept between statements is a named
// object whose kind is its matrix class (global 9, r() 22, e() 27, the
// running level's pending return() at local kind + 192, the standard
// estimation matrices "_b", "VCE" and "Cns" at 5, kernel temporaries at 19).
// Its payload is a 16-byte header of four int32 words (stored entries,
// rows, columns, reserved) followed by the data; the storage code (1 full,
// 2 symmetric packed lower triangle, 3 sparse value/row/column entries) is
// the object's 32-bit attribute word.
//
// Every routine that takes a name without a class works in the current
// matrix class (matst.matrix_class) and leaves it as it is; callers set it
// before use.
#pragma once
#include <cstdint>
#include <string>

struct parse_ctx;

// Kinds of the matrix classes and of their stripes and same-named scalars.
enum : int {
    MAT_CLASS_EST = 5,        // "_b", "VCE", "Cns"; stripes in kind 49
    MAT_CLASS_GLOBAL = 9,     // stripes 10 (rows), 11 (columns); scalar 15
    MAT_CLASS_TEMP = 19,
    MAT_CLASS_R = 22,         // stripes 23, 24; scalar 20
    MAT_CLASS_E = 27,         // stripes 28, 29; scalar 25
    MAT_EST_STRIPE_KIND = 49,
    MAT_RETPEND_OFFSET = 192, // pending return(): local kind + 192; stripes + 256, + 320; scalar + 64
};

// Storage codes.
enum : uint32_t {
    MAT_FULL = 1,
    MAT_SYMMETRIC = 2,
    MAT_SPARSE = 3,
};

constexpr int MAT_HEADER_BYTES = 16;
constexpr int MAT_NAME_MAX_CHARS = 32;

// The payload header of a stored matrix.
struct named_matrix {
    int32_t entries;    // stored entries; meaningful for sparse storage only
    int32_t rows;
    int32_t cols;
    int32_t reserved;
};
static_assert(sizeof(named_matrix) == MAT_HEADER_BYTES, "the matrix header is 16 bytes");

// One stored element of a sparse matrix (16 bytes), in row-major order.
struct mat_sparse_entry {
    double value;
    int32_t row;
    int32_t col;
};
static_assert(sizeof(mat_sparse_entry) == 16, "sparse entries are 16 bytes");

// The view through which code reads a matrix. Absent: null pointers,
// storage 1, zero counts. Valid until the matrix is replaced or dropped.
struct matrix_handle {
    double *data = nullptr;           // first element after the header
    named_matrix *payload = nullptr;  // the header; null when absent
    uint32_t storage = MAT_FULL;
    int32_t entries = 0;
    int32_t rows = 0;
    int32_t cols = 0;
};

struct mat_store_state {
    // The current matrix class; the dispatcher sets 5 before every command.
    int32_t matrix_class = MAT_CLASS_EST;
};
extern mat_store_state matst;

// The matrix kind of a class letter: m 9, r 22, e 27, R the running level's
// pending return(); -1 for any other letter.
int mat_class_of_letter(char letter);
// Row-stripe, column-stripe and same-named-scalar kinds of a matrix kind; -1
// when the class has none.
int mat_row_stripe_kind(int matrix_kind);
int mat_col_stripe_kind(int matrix_kind);
int mat_scalar_kind(int matrix_kind);

// Makes a matrix of the current class with uninitialised data (storage 3 is
// taken as 1) and fills h. An existing matrix of the same storage and shape
// is reused with its data. The payload, or null after the store's memory
// message.
named_matrix *mat_create(matrix_handle *h, const char *name, uint32_t storage, int32_t rows, int32_t cols);
// Stores rows r0..r1 and columns c0..c1 (inclusive) of a row-major array of
// row stride `stride` in the current class. The payload, or null.
named_matrix *mat_store(const char *name, uint32_t storage, const double *src, int64_t stride, int32_t r0,
                        int32_t r1, int32_t c0, int32_t c1);
// Finds a matrix of the current class and fills h; the data pointer, null
// when absent (h then describes an absent matrix).
double *mat_lookup(const char *name, matrix_handle *h);
// Element (row, col), 0-based, in any storage; no bounds check.
double mat_el(const matrix_handle *h, int32_t row, int32_t col);
// Sets an element of a full or symmetric matrix; a sparse one is unchanged.
void mat_put_el(const matrix_handle *h, int32_t row, int32_t col, double value);
// Copies a full matrix of the current class to dst. True (failure) when
// rows x columns exceeds matsize or the storage is not full; an absent
// matrix copies nothing and succeeds.
bool mat_copy_full(const char *name, double *dst);
// Copies any matrix of the current class into a row-major array of stride
// `stride`, expanded to full. True (failure, nothing copied) when rows or
// columns exceed the stride; absent copies nothing and succeeds.
bool mat_copy_out(const char *name, double *dst, int64_t stride);
// A new global matrix with default stripes (drops any global matrix and
// scalar of that name first). 0, 950, the naming code, or 1 for Break.
int mat_create_global(matrix_handle *h, const char *name, uint32_t storage, int32_t rows, int32_t cols);
// Sets the global class and frees the global matrix of that name, its
// stripes with their annexes and the global scalar of that name.
void mat_drop_global(const char *name);
// Sets the current class and tests symmetry; absent answers true.
bool mat_is_symmetric(const char *name, int matrix_kind);
// Checks a matrix name (messages on failure, 198); with h, also finds it in
// the current class ("matrix NAME not found", 111).
int mat_find_checked(const char *name, matrix_handle *h);
// 0 when the name obeys the matrix-name rules, else 198 (noisy: with its
// message).
int mat_name_check(const char *name, bool noisy);
// Reads a matrix reference from the command line into out: a class letter
// (m, r, e or R) followed by the name. Mode 2: the form where a program sets
// results. 0, 198, 151 or 152.
int mat_parse_classname(parse_ctx *tok, char *out, int mode);
// The reference text of a matrix named as users type it ("A", "r(A)",
// "e(b)", "return(A)") in the form mat_lookup_spec reads; 0, or the code
// of mat_parse_classname after its message.
int mat_ref_text(const char *text, std::string *ref);
// Resolves "name", "r(name)", "e(name)" or "return(name)", sets the class,
// and gives rows (mode 1), columns (mode 2) or rows x columns. 0; 1 with
// out = -1 when absent; another code when materialising failed.
int mat_lookup_spec(const char *matname_ref, int64_t *out, int mode);
// The same resolution, then every element row by row into dst. 0; 1 absent.
int mat_fetch_spec(const char *matname_ref, double *dst);
// The internal kind-5 name of a standard e() matrix ("b" "_b", "V" "VCE",
// from version 11 "Cns" "Cns"), or null.
const char *eret_matrix_canon(const char *name);
// Copies the estimation matrix of that internal name into the global
// temporary "<mat1>". 0, 909, or the copy's code.
int eret_std_to_mat1(const char *name);
// Exchanges "VCE" of the current class with the block of A (row stride
// matsize) that starts at row and column 2. True on failure.
bool eret_V_copy(double *A, int32_t k, double *tmp);

// The number of doubles a matrix of this storage and shape holds.
int64_t mat_data_count(uint32_t storage, int32_t rows, int32_t cols, int32_t entries);
