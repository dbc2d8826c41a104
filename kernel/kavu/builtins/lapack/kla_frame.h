// The shared frame of the LA_* built-ins: Kavu built-ins that call one
// LAPACK (or BLAS) routine with that routine's own argument list, position
// for position, on matrices the caller has put into LAPACK's column order
// (a LAPACK array of K columns and leading dimension LD is a K x LD Kavu
// matrix whose row j holds column j; complex arrays hold (real, imaginary)
// pairs).
//
// Every helper below treats one argument (position p, counted from 1, of a
// built-in called with n arguments) and answers true when it passed. On a
// failure it has already reported and the handler returns at once:
//   - a plain report leaves the code in the error word (the VM prints it);
//   - a parameter report prints "parameter p is invalid." as a traceback
//     line with code 3930 and leaves the error word 10001 (shown).
// Outputs are made in their final shape before the call and handed to the
// routine in place; nothing is copied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kernel/kavu/vm/kv_value.h"

// Prints the parameter report for position p; always false (for `return`).
bool kla_param(int p);
// A plain report: the error word set to code; always false.
bool kla_plain(int32_t code);

// Whether a failed check of an argument is a plain report (its own code)
// or a parameter report (its position).
enum kla_report : uint8_t { KLA_PARAM, KLA_PLAIN };

// Refuses (plain 3002 "identical arguments not allowed") a call in which
// one Kavu value stands in two of the positions whose blocks the routine
// reads or writes, or that an output's making may resize. Positions given
// as 0 are skipped (an argument the call does not examine).
bool kla_distinct(int32_t n, std::initializer_list<int> positions);

// An option letter: a string scalar (or a one-cell string view onto the
// dataset) whose text is exactly one of the letters of set. *letter gets it.
bool kla_letter(int32_t n, int p, const char *set, char *letter);

// An integer read by LAPACK: a real scalar truncated toward zero; a
// missing value, NaN or a value outside 32 bits becomes INT32_MIN.
bool kla_int(int32_t n, int p, int32_t *out, kla_report how = KLA_PARAM);
// A real scalar taken as a double, with no missing-value test.
bool kla_double(int32_t n, int p, double *out);
// A defaulted integer: as kla_int, but a missing value becomes -1; the
// caller then applies kla_default once the supplying matrix is known.
bool kla_defint(int32_t n, int p, int32_t *out, kla_report how = KLA_PARAM);
// A negative defaulted integer takes the default d.
inline void kla_default(int32_t *x, int64_t d)
{
    if (*x < 0) *x = static_cast<int32_t>(d);
}

// The size checks of a matrix or vector argument (always plain): a value
// (3102), not a view (3103), rows and cols within 32 bits (3208), neither
// 0 (3001), of element type (KV_REAL 3253, KV_COMPLEX 3252).
bool kla_sized(int32_t n, int p, int16_t type);
// A checked matrix whose rows must be rows and cols ld: rows and cols
// within 32 bits (plain 3208), then cols against ld (report p_ld), then
// rows against rows (report p_rows).
bool kla_shape(int32_t n, int p, int64_t rows, int64_t ld, int p_rows, int p_ld);
// A checked input vector that must be 1 x len (else report p).
bool kla_vector(int32_t n, int p, int16_t type, int64_t len);

// Makes an output rows x cols of element type: kept as it is when it
// already has that shape and type, else resized (old contents undefined).
// A function (3102) or a view (3103) is refused plainly; a negative size
// or a failed allocation is a report for p.
bool kla_make(int32_t n, int p, int16_t type, int64_t rows, int64_t cols);
// WORK at p_work with LWORK at p_lwork (read first): LWORK 0 or less
// becomes -1, a workspace query with WORK 1 x 1; else WORK 1 x LWORK.
bool kla_work(int32_t n, int p_work, int p_lwork, int16_t type, int32_t *lwork);
// A scalar output in place (ILO, IHI of the balancing routines): must
// already be a real 1 x 1 array.
bool kla_in_place(int32_t n, int p);

// A 32-bit integer array for a LOGICAL or INTEGER argument of the routine
// (at least one element, zeroed); false with the plain report 3010 when it
// cannot be had.
bool kla_ints(std::vector<int32_t> *a, int64_t count);
// A selection vector's temporary: its first len elements as 1 (nonzero,
// also missing or NaN) or 0.
bool kla_select_take(int32_t n, int p, int64_t len, std::vector<int32_t> *a);
// After the call: the selection flags written back as 1.0 and 0.0.
void kla_select_back(int32_t n, int p, int64_t len, const std::vector<int32_t> &a);
// After the call: an integer output array's count integers as doubles.
void kla_ints_back(int32_t n, int p, int64_t count, const std::vector<int32_t> &a);

// The data block of argument p, for the routine.
double *kla_data(int32_t n, int p);

// The call of the routine: Break polled before (the routine is not called
// when one is pending), the kernel's LAPACK error hook silenced (a refused
// argument comes back as INFO = -i), OpenBLAS held to one thread.
class kla_call {
public:
    kla_call();
    ~kla_call();
    kla_call(const kla_call &) = delete;
    kla_call &operator=(const kla_call &) = delete;
    // False when a Break was pending before the call (error word 1).
    bool go() const { return go_; }

private:
    bool go_ = true;
    int saved_threads_ = -1;
};

// Stores a 32-bit integer result into a 1 x 1 real argument p.
void kla_store(int32_t n, int p, int32_t x);
// The end of a member: INFO (already stored at p_info) negative gives the
// report for -INFO; a Break seen after the call (or before it) gives error
// 1; otherwise the arguments are popped and an empty 0 x 0 real left.
void kla_finish(int32_t n, int32_t info);
