// Stored results: r() (class 3), the running program's pending return()
// (class 4), e() (class 5) and s() (class 6). Every result is a named object
// whose kind encodes class and type, except the first 20 scalars of r() and
// of e(), which live in two fast arrays beside the store because general
// commands set many scalars and clear them again.
//
// Kinds: r() scalars 20, macros 21, matrices 22 (stripes 23, 24, annexes 52,
// 53); e() 25, 26, 27 (28, 29, 54, 55); s() macros 30; pending return() of
// the level whose local kind is L: L+64, L+128, L+192 (L+256, L+320, L+384,
// L+448). A result object's short words are (-1, visibility attribute).
//
// Lookups answer a type code: 15 numeric, 5179 string, 9 matrix, 0 absent,
// and leave a cursor on what they found for the result_found_* readers.
#pragma once
#include <cstdint>

struct parse_ctx;

// Result classes.
enum : int {
    RESULT_CLASS_R = 3,
    RESULT_CLASS_RETURN = 4,
    RESULT_CLASS_E = 5,
    RESULT_CLASS_S = 6,
};

// Type codes of lookups.
enum : int {
    RESULT_NONE = 0,
    RESULT_MATRIX = 9,
    RESULT_NUMERIC = 15,
    RESULT_STRING = 5179,
};

// Visibility attributes; 100 .. 9999 is historical before version code/100.
enum : int32_t {
    RESULT_VISIBLE = -1,
    RESULT_HIDDEN = 98,
    RESULT_HISTORICAL = 10000,
    RESULT_ATTR_NONE = 97,   // nothing found; also the parse failure answer
};

// What the stored results need of the matrix store, which sits above them;
// the matrix area sets it when it registers. A null hook drops nothing.
struct stored_results_hooks {
    // Deletes the row or column stripes of that name in the stripe kind
    // (and its annex kind) when a result matrix goes.
    int (*stripe_drop)(const char *name, int kind, int level);
};
extern stored_results_hooks stored_results_hook;

constexpr int RESULT_FAST_SLOTS = 20;
constexpr int RESULT_FAST_NAME = 129;

struct result_fast_slot {
    char name[RESULT_FAST_NAME];
    double value;
    int32_t attr;
};

struct result_fast_array {
    result_fast_slot slot[RESULT_FAST_SLOTS];
    int32_t count = 0;
    // r() only: bit 0 the array is in use, bit 1 r() has store objects.
    uint8_t flags = 0;
};

// What the last lookup found: 0 nothing, 1 r() slot, 2 e() slot, 3 store
// scalar, 4 store macro, 5 store matrix. Valid until the next store change.
struct result_cursor {
    int32_t kind = 0;
    int32_t slot = 0;
    void *payload = nullptr;
};

struct results_state {
    result_fast_array r_fast;
    result_fast_array e_fast;
    result_cursor cursor;
};
extern results_state results;

// ---- r() ------------------------------------------------------------------
void ret_clear();
// Out of memory: the store's message, the scalar is not kept.
void ret_set_scalar(const char *name, double value, int attr);
// An empty text stores nothing.
void ret_set_macro(const char *name, const char *text, int attr);
void ret_drop(const char *name);
// Records that a matrix was stored in r() (kinds 22 to 24) outside the
// setters above, so that the next ret_clear frees it.
void ret_note_matrix();
int ret_lookup(const char *name);

// ---- e() ------------------------------------------------------------------
// The kinds of the objects of e(): the estimation matrices and header (5),
// the estimation stripes and their annexes (49, 56), the value-label copies
// (60), and the scalars, macros and matrices of e() with the matrices'
// stripes and annexes (25, 26, 27, 28, 54, 29, 55).
constexpr int ERESULT_KINDS[] = {5, 49, 56, 60, 25, 26, 27, 28, 54, 29, 55};
constexpr int ERESULT_KIND_COUNT = sizeof ERESULT_KINDS / sizeof ERESULT_KINDS[0];
// Empties e(); unless keep_file, deletes the recorded simulation file when
// this session created it in its private temporary folder.
void eret_clear(int keep_file);
// What eret_clear empties beside the objects of ERESULT_KINDS, the fast
// scalars and the state words: the S_E_ global macros, scalars and
// matrices, and (unless keep_file) the simulation file.
void eret_clear_globals(int keep_file);
int eret_set_scalar(const char *name, double value, int attr);
int eret_set_macro(const char *name, const char *text, int attr);
void eret_drop(const char *name);
int eret_lookup(const char *name);
int eret_set_vcetype(const char *text);
int eret_set_clustvar(const char *text);
int eret_set_nclust(int n);
// Frees every object of the kind whose name begins with "S_E_".
void drop_S_E_objects(int kind);
// Deletes a results file (the simulation file of e(), a held slot's file)
// only when this session created it in its private temporary folder; any
// other path is left alone. True when it was deleted.
bool est_result_file_delete(const char *path);

// ---- pending return() and s() ---------------------------------------------
void retpend_drop(const char *name);
int retpend_set_scalar(const char *name, double value, int attr);
// An empty text deletes the pending result of that name.
int retpend_set_macro(const char *name, const char *text, int attr);
int sret_set_macro(const char *name, const char *text);

// ---- lookups and the cursor -------------------------------------------------
// A kind of -2 never matches.
int result_lookup_kinds(const char *name, int scalar_kind, int macro_kind, int matrix_kind);
int result_lookup_class(int cls, const char *name);
// The found result as text (at most size-1 bytes, NUL-terminated).
void result_found_text(char *dst, int size);
double result_found_value();
// False and the number for a scalar or a macro holding a number; true else.
bool result_found_number(double *out);
int32_t result_found_attr();
// x in "%18.0g" without the blanks around it.
void format_number_g18(char *dst, double x);
// Blank-separated names of a class's results of a type (1 scalars, 2
// macros, 3 matrices, 4 functions). out needs the macro length limit; 0 or
// 1000.
int result_dir(int cls, int type, char *out);

// ---- program levels -----------------------------------------------------------
// Called when a program or do-file level ends, before the local kind is
// lowered; rclass is non-zero for an r-class program.
void level_end_results(int32_t saved_counter, int rclass);
void level_temp_free(int32_t saved_counter, int kind);

// ---- attributes ---------------------------------------------------------------
// An optional attribute word at the current token of interp.parse. 0 or 198.
int result_attr_parse_cmd(int32_t *out);
int32_t result_attr_parse(const char *word);
// version x 100 of a version text; 198 (reported unless quiet).
int version_code_parse(int32_t *out, const char *text, bool quiet);
// "visible", "hidden", "historical", a version text, or "".
char *result_attr_text(char *buf, int32_t attr);
