// LAPACK calls made by Kavu built-ins. Routines are resolved by name from
// the library that kernel/matrix/lapack_glue loads at first use. A call is
// made inside a kvl_call scope (OpenBLAS, when it is the library, runs the
// call on one thread; LAPACK's argument refusals, reported through the
// kernel's xerbla_, are counted from the start of the scope) and judged by
// kvl_after: LAPACK never polls for Break, so a Break pressed during the
// call is seen just after it and ends the built-in with error 1, as a jump
// back to the recovery point would.
#pragma once
#include <cstddef>
#include <cstdint>

// The routine of that Fortran symbol ("dpotrf_"); null with the error word
// 3930 after "lapack: liblapack.so.3 lacks ..." when it cannot be had.
void *kvl_routine(const char *symbol);

template <class F>
F kvl_fn(const char *symbol)
{
    return reinterpret_cast<F>(kvl_routine(symbol));
}

class kvl_call {
public:
    kvl_call();
    ~kvl_call();
    kvl_call(const kvl_call &) = delete;
    kvl_call &operator=(const kvl_call &) = delete;

private:
    int saved_ = -1;
};

// The outcome of a call that returned INFO: 1 (error word 1) when Break is
// pending; 3930 (error word 3930) when INFO < 0 or a routine refused an
// argument during the scope; otherwise 0 (a positive INFO is the caller's
// to read).
int kvl_after(int info);

// ILAENV's block size (ISPEC 1) for the routine name ("DGETRF") and sizes;
// 1 when ILAENV cannot be had.
int kvl_block_size(const char *name, int n1, int n2);

// Fortran routine types (hidden string lengths last).
using kvl_potrf = void (*)(const char *, const int *, double *, const int *, int *, size_t);
using kvl_trtri = void (*)(const char *, const char *, const int *, double *, const int *, int *, size_t, size_t);
using kvl_lauum = void (*)(const char *, const int *, double *, const int *, int *, size_t);
