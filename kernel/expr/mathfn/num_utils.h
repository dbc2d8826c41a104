// Numeric utility built-ins: autocode, max, min, mod, reldif, replay,
// inrange, cond, recode, irecode, inlist, clip and chop. The kernels of
// the variable-length and four-argument functions read the evaluator's
// numeric stack: top addresses the first argument, the k-th lies k - 1
// entries below it, and the result is written into the deepest one.
#pragma once

void bif_autocode(double *top);
void bif_max_min(double *top, int n, bool is_max);
void bif_mod(double *top);
double bif_reldif(double x, double y, bool since_v8);
double bif_replay();
double bif_inrange(double z, double a, double b);
void bif_cond(double *top, int n);
void bif_recode(double *top, int n);
void bif_irecode(double *top, int n);
void bif_inlist(double *top, int n);
double bif_clip(double x, double a, double b);
double bif_chop(double x, double eps);
