// The elementwise appliers of the numeric built-ins. A built-in names itself
// in kv_vm.running_builtin, checks its argument count and hands one scalar
// kernel to one applier. The applier takes the arguments from the stack
// (argument 1 deepest), checks them, sizes the result by c-conformability
// (R = the largest rows, C = the largest columns; each argument R x C, 1 x 1,
// R x 1 or 1 x C), runs the kernel over every element in row-major order,
// on several threads when the parallel plan grants them, and leaves one new
// real R x C matrix in place of the arguments. On failure the error word is
// set and the stack and the running name are left as they were.
//
// Kernels get every element as stored, missing values included, and must be
// reentrant: they run on worker threads at once. A result that is an
// infinity or NaN is stored as ".", as the expression language stores it.
#pragma once
#include <cstdint>

struct KavuValue;

using kbi_kernel1 = double (*)(double);
using kbi_kernel2 = double (*)(double, double);
using kbi_kernel3 = double (*)(double, double, double);
using kbi_kernel4 = double (*)(double, double, double, double);
// A complex kernel: (re, im) in, the result's two parts through re_out and
// im_out.
using kbi_complex_fn = void (*)(double re, double im, double *re_out, double *im_out);

void kv_apply1(kbi_kernel1 f);
void kv_apply2(kbi_kernel2 f);
// kv_apply2 with the kernel called as f(a2, a1).
void kv_apply2_rev(kbi_kernel2 f);
void kv_apply3(kbi_kernel3 f);
void kv_apply4(kbi_kernel4 f);
// trinormal(): six arguments (10 quadrature points, a result that is not
// finite or is missing stored as "."), or seven (the seventh the points,
// the result stored as returned).
void kv_apply_trinormal6();
void kv_apply_trinormal7();

// The elementary-function applier: the stack top is a real or complex
// matrix or view; the result has its shape and element type, written over
// the argument itself when the stack holds its only reference and it is no
// view. complexfn null: a complex argument gives 3253. name goes into the
// running built-in register.
void kv_apply_math(const char *name, kbi_kernel1 realfn, kbi_complex_fn complexfn);

// Element e (row-major) of a real matrix or view.
double kbi_elem(const KavuValue *v, int64_t e);
// True when v is a function record (a value is expected): sets 3102.
bool kbi_refuse_function(const KavuValue *v);
// Prints one line in the error style (the line ends here).
void kbi_error_line(const char *text);
// The Break poll of the built-ins that poll after every 500th step: true
// when a Break is pending, which is then in the error word.
bool kbi_poll_500(int32_t *count);
