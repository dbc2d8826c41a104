// The evaluator commands mleval and mlsum.
//
//   mleval newvar = vecname [, eq(#) scalar]
//       the linear predictor x*b of equation # (plus its offset or the log
//       of its exposure, plus the scalar ML_delta# names) as a new double
//       variable over the ml sample, "." elsewhere; with scalar, the
//       constant of a constant-only equation as the global scalar newvar.
//   mlsum scalarname = exp [if] [, noweight]
//       the sum of exp over the ml sample, times the ML_w weight unless
//       noweight, with compensated summation; "." when a term is missing.
#pragma once
#include <cstdint>

int cmd_mleval(int arg);
int cmd_mlsum(int arg);
