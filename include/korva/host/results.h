// What the session holds besides the dataset, as the automation object
// reads it: stored results (r(), e(), s() and a pending return()), the
// values of c(), scalars, macros and matrices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Kinds of a stored result or a c() value.
enum host_result_kind : int {
    HOST_RESULT_NONE = 0,
    HOST_RESULT_NUMBER = 1,
    HOST_RESULT_TEXT = 2,
    HOST_RESULT_MATRIX = 3,
};
// Looks up the stored result name of class cls ('e', 'r', 's', or 0 for
// a pending return() result); its kind. The result found stays for the
// two reads below until the next look-up.
int host_result_lookup(char cls, const char *name);
// The number found; the text found into dst (size bytes): a number in
// "%18.0g" without blanks, a macro's text, "matrix", or "".
double host_result_found_value();
void host_result_found_text(char *dst, int size);
// Bytes of a c() value's text, the NUL included.
constexpr int HOST_CRETURN_TEXT_MAX = 5287;
// The kind of c(name) (HOST_RESULT_NUMBER with the number in *x,
// HOST_RESULT_TEXT, or HOST_RESULT_NONE); its text into dest.
int host_creturn_kind(const char *name, double *x);
const char *host_creturn_text(const char *name, char *dest, int size);

// A numeric scalar: 0 with its value, 109 for a string scalar, 111 for
// none. A string scalar's value copied whole: 0, 109 for a numeric one,
// 111 for none, 909 without memory.
int host_scalar_number(const char *name, double *x);
int host_scalar_text(const char *name, std::string *out);

// The value of a macro (a global, or a local by its "_" name); null when
// undefined. The longest value a macro holds, the NUL included.
const char *host_macro_value(const char *name);
int64_t host_macro_capacity();

// A matrix named as users type it ("A", "r(A)", "e(b)", "return(A)"):
// its reference text (0, or the parser's code after its message); its
// rows (mode 1), columns (mode 2) or rows x columns (0; 1 with -1 when
// there is none); its elements row by row (0; 1 when there is none); its
// row (columns 0) or column names, in buffer (0, else non-zero).
int host_matrix_ref(const char *text, std::string *ref);
int host_matrix_dim(const char *ref, int64_t *n, int mode);
int host_matrix_values(const char *ref, double *dst);
int host_matrix_names(const char *ref, std::vector<const char *> *names, std::vector<char> *buffer, int columns);
