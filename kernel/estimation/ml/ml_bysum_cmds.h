// The panel sums of the ml evaluators:
//
//   mlmatbysum scalarname matrixname a b [c] [if], by(varname) [eq(#[,#])]
//   _mlmatbysum scalarname matrixname [if], by(varname) a(varname)
//       b(varname) [c(varname) eq(#[,#])]
//
// For every group of consecutive observations with equal by() values:
// d = sum of a*w (a missing a counting 0) and v = sum of b*x over the
// group's sample observations with complete values, and H += d*v*v'
// (lower triangle, one equation); with two equations v1 = sum of b*x1,
// v2 = sum of c*x2 and the block H += d*v1*v2'. Results are stored as
// mlmatsum stores them. mlmatbysum requires the data sorted by by().
#pragma once
#include <cstdint>

int cmd_mlmatbysum(int arg);
int cmd__mlmatbysum(int arg);
