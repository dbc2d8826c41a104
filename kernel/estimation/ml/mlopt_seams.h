// What the kernel estimators need from the reader of their iteration
// options, which comes with the ml evaluator sums and is not in the kernel
// yet.
#pragma once

struct parse_ctx;
struct syntax_ctx;
struct mlk_context;

// Reads iterate(), tolerance(), ltolerance(), nrtolerance(),
// nonrtolerance, trace, log, offset() (where allowed) and crittype() from
// the parsed options into ctx. Without the reader no option is consumed
// (an estimator's options are then reported as not allowed) and ctx gets
// the defaults: the maxiter setting, tolerance 1e-4, ltolerance 0,
// nrtolerance 1e-5, no offset, crittype "log likelihood". 0.
int mlopt_parse(parse_ctx *tok, syntax_ctx *opts, mlk_context *ctx, bool offset_allowed);
