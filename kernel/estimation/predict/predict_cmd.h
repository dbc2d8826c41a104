// The _predict command (and predict while the version in force is below
// 6): one new variable holding a prediction or a diagnostic of the last
// estimation by a kernel estimator.
#pragma once

struct ms_stripe;
struct predict_ctx;
struct predict_rule;

// The command after the parse, with the four scratch arrays it owns:
// variance (matsize x matsize), design row and coefficient row (matsize
// each) and the rule table (matsize records).
int predict_main(double *variance, double *row, double *coef, predict_rule *rules);
// 110 after its two-line message when the new variable's name is that of
// an element of the stripe; else 0.
int predict_check_newvar(int newvar, const ms_stripe *stripe);
// The offset or exposure variable of the chosen equation from e(offset) or
// e(offset#) unless the no form of `offset` was given. 0 or a lookup code.
int predict_offset_setup(predict_ctx *ctx);
// The equation option (`outcome`, else `equation`; "#1" when neither) and
// `stddp` unless a statistic was chosen: ctx->eq1 (and eq2 with stddp).
// The first against the coefficient stripe: 0, 198 or 303; the second
// against "_bn": 0, 198, 301 or 303.
int predict_parse_equation(predict_ctx *ctx, bool chosen);
int predict_parse_equation_bn(predict_ctx *ctx, bool chosen);
// True when `index` or `xb` was given.
bool predict_opt_xb();
