// Predictions after the version-10 anova model ("anova" record) and the
// current MANOVA model ("zmanova"): the engines fill the design row from
// the model's terms (an observation whose levels form no cell of a term is
// missing) and compute the statistic in one or several threads.
#pragma once

struct predict_ctx;

// record: the payload of the model's stored object, or null. After the
// anova every regression statistic; after MANOVA xb, residuals, stdp and
// stddp of the equations in ctx->eq1 and ctx->eq2. 0, 110, 301, 503 (the
// coefficients do not match the model), 908, 909, a variable lookup's
// code or the Break code.
int predict_anova10(int newvar, const void *record, predict_ctx *ctx);
int predict_manova(int newvar, const void *record, predict_ctx *ctx);
// After the version-10 manova fit ("manova"): cells counting from 2 after the
// constant, which is design column 0 of each equation.
int predict_manova10(int newvar, const void *record, predict_ctx *ctx);
