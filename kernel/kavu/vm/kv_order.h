// Storage order of Kavu matrices: Kavu keeps elements row by row (complex
// values as a real plane followed by an imaginary plane), LAPACK wants them
// column by column (complex values as interleaved pairs). kv_flopin turns a
// value's block into LAPACK order in place and kv_flopout turns it back;
// between the two the value must not be shown to Kavu code. Real matrices go
// through a scratch copy when the kavufavor setting is speed, or are
// transposed in place when it is space; complex ones always use a copy.
#pragma once

struct KavuValue;

// False on success; true on failure with the error word set (3251 not
// numeric, 3103 a view, 3900 no scratch block) and the data unchanged.
bool kv_flopin(KavuValue *v);
bool kv_flopout(KavuValue *v);
// Transposes the data of a real or complex r x c value in place so that the
// block holds the c x r row-major transpose; rows and cols stay (the caller
// swaps them). Errors: 3102 a function, 3251 not numeric, 3103 a view, 3900
// no room for the bitmap of a large non-square matrix.
bool kv_transpose_inplace(KavuValue *v);
