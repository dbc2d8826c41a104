// The first half of the least-squares fit of _regress: the weighted cross
// products of the command's columns, centred and swept into the bordered
// inverse with collinear columns dropped, and the objects the fit, the
// display and the predictions read ("regress", "colnames", "mns", "xTy",
// "VCE", "s2", "H").
#pragma once

#include <cstdint>

struct syntax_ctx;
struct reg_options;
struct reg_results;

// A (matsize x matsize) receives the uninverted cross products of the k
// coefficients from index 0 (or, with bmat, the inverse at 2..k+1), "VCE"
// the inverse. 0, 2000 (empty sample, e() cleared) or a code.
int reg_accum_xtx(syntax_ctx *ctx, reg_options *o, int cluster_var, double *A, double *work);
// Centred cross products of columns start..end into the inverse: with
// bordered, first the raw bordered matrix with the constant is inverted
// (keeping "L" and "H"), then A over start..end.
int reg_center_xpx(syntax_ctx *ctx, int fv_order, double *A, int first_col, int start, int end, int constant,
                   int last_pivot, int bordered);
// Rows and columns of the stored "VCE" whose diagonal in A (index i of
// start..end) is exactly 0 set to 0.
void reg_vce_zero_dropped(const double *A, int start, int end);
// The dependent variable's name and operator text into the record: from
// depname() when given, else from the first varlist entry. 0 or the code
// of depname()'s split.
int reg_depvar_names(const syntax_ctx *ctx, const reg_options *o, reg_results *r);
// A fresh record for a least-squares fit from the accumulated array A
// (row stride ms): N, the sum of y and y'y from A, the dependent variable's
// names, the constant flags, the weight kind and the deviation form. 0 or
// the code of reg_depvar_names().
int reg_record_begin(const syntax_ctx *ctx, const reg_options *o, const double *A, int64_t ms, bool deviation,
                     reg_results *r);
// The column variances "s2" of columns 1..count of the accumulated array
// (about the means unless centred). 0, 2000 (no observations) or 950.
int reg_s2_store(const double *values, int count, bool centred);
