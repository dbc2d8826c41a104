// Percentiles of one numeric variable: the internal command _pctile and its
// kernel, which the summary statistics share for their detailed
// percentiles.
//
// Three definitions, over n sorted values x_1 <= ... <= x_n and a divisor D
// (100 for percentiles, q for q-quantiles), each percentage p strictly
// between 0 and D:
//   default   h = n p / D; an integral h gives (x_h + x_h+1) / 2, else
//             x_floor(h)+1;
//   altdef    h = (n + 1) p / D, interpolated between x_floor(h) and the
//             next value, clamped to x_1 and x_n;
//   weighted  the first value whose cumulative weight reaches W p / D,
//             averaged with a neighbour when the target falls on a step.
// Every definition answers within x_1 .. x_n.
#pragma once
#include <cstdint>
#include <vector>

struct syntax_ctx;

constexpr int PCTILE_MAX = 1000;        // percentages of one request
constexpr int PCTILE_LEGACY_SLOTS = 20; // percentiles also kept as legacy results

// The kernel over a dataset: x_k is the value of var at the observation
// held in position k of the double variable list_var (already sorted by
// var's values); with weights given in sc, the weight of that observation
// comes from sc's compiled weight expression. n values, the weight total W
// (its compensated sum; rounded for frequency weights), K percentages in
// ascending order, overwritten with their percentiles. 0, or the Break
// code.
int pctile_kernel(syntax_ctx *sc, int var, int list_var, int64_t n, int altdef, double D, double W, int K,
                  double *p);

// The same over sorted values in memory: x[0 .. n-1] ascending; w null
// (unweighted) or the weights in the same order.
int pctile_values(const double *x, const double *w, int64_t n, int altdef, double D, double W, int K, double *p);

// The positions k (1 .. n) of the sorted values that the unweighted
// definitions read for the K percentages p, in the order read (with
// repeats): the values a selection must put in place before
// pctile_values answers from a partly ordered array.
void pctile_positions(int64_t n, int altdef, double D, int K, const double *p, std::vector<int64_t> *out);

// The command's work after its option checks, on the global syntax
// context: the sample list, the sort, the kernel and the results r(r1) ..
// r(rK) with the first 20 also in the legacy result slots 1 to 20.
int pctile_run(int altdef, double D, int K, double *p);
