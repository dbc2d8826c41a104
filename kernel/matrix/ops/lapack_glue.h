// The kernel's side of LAPACK: the library (liblapack.so.3, which may be
// OpenBLAS's) loaded at the first call, so that sessions that never need it
// do not start its threads; the error hook that LAPACK's routines call for a
// bad argument (xerbla_, defined and exported by the kernel so that it
// replaces the library's own, which would stop the process); the printer of
// LAPACK's texts; and the calls the kernel makes, with Break polled before
// and after (LAPACK itself never polls) and OpenBLAS, when it is the LAPACK
// in use, held to one thread for the call.
#pragma once
#include <cstddef>
#include <cstdint>

struct lapack_state {
    // The argument position (positive) of the last bad argument that a
    // LAPACK routine reported through xerbla_ since the last call began; 0
    // when none was.
    int32_t bad_argument = 0;
    // 1 while a LAPACK call runs whose caller reads a negative INFO itself
    // (the Kavu LA_* built-ins): the error hook then only records the
    // position and returns quietly.
    uint8_t in_call = 0;
    // The library, once loaded (tried: a load was attempted).
    uint8_t tried = 0;
    void *library = nullptr;
    void *dgeev = nullptr;
    void *get_threads = nullptr;   // OpenBLAS's thread setting, when present
    void *set_threads = nullptr;
};
extern lapack_state lapack;

// Prints "lapack: " and then the text in the error style, line by line: each
// part up to a newline as text followed by a line break, a last part without
// a newline as it is. A null text prints nothing.
void lapack_message(const char *text);

// After a LAPACK call: takes a Break pressed while the library computed
// (it does not poll), whatever the poll counter says. The Break flag.
int lapack_break_after();

// The eigenvalues of the n x n matrix at a (column-major, leading dimension
// lda; overwritten) by DGEEV without eigenvectors: real parts into wr,
// imaginary parts into wi, with lwork doubles of work. 0; 9507 after "error
// in eigenvalue computation" when the QR algorithm failed, or after "error
// in calling eigenvalue routine" when LAPACK refused an argument (its own
// text printed first, or when the library cannot be loaded); the Break code
// when Break was seen before or after.
int lapack_eigenvalues(int32_t n, double *a, int32_t lda, double *wr, double *wi, double *work, int32_t lwork);

// The entry point of a LAPACK or BLAS routine of the library (its Fortran
// symbol, such as "dpotrf_"), loading the library on first use; null when
// the library or the routine is absent.
void *lapack_routine(const char *symbol);

extern "C" void xerbla_(const char *srname, const int *info, size_t srname_len);
