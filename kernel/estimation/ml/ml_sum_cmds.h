// The evaluator sums mlvecsum and mlmatsum: a gradient row vector and a
// (negative) Hessian block of one or two equations of the ml model.
//
//   mlvecsum scalarname rowvecname = exp [if] [, eq(#) oldbuildraw]
//   mlmatsum scalarname matrixname = exp [if] [, eq(#[,#]) oldbuildraw]
//
// A missing value at a sample observation is no error: the observation is
// left out, element [1,1] of the result and the global scalar scalarname
// are set to ".".
#pragma once

int cmd_mlvecsum(int arg);
int cmd_mlmatsum(int arg);
