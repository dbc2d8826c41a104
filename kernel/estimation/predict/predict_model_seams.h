// Predictions after the analysis-of-variance and MANOVA models: the
// version-10 anova ("anova" record), the version-10 MANOVA ("manova") and
// the current MANOVA ("zmanova"). Their engines fill the design row from
// the model's terms. This build has no version-10 models and no prediction
// engine for these models: the version-10 loaders find none, and every
// engine answers as for a missing model (909).
#pragma once

struct predict_ctx;

// record: the payload of the model's stored record, or null. 0 or a code.
int predict_anova10(int newvar, const void *record, predict_ctx *ctx);
int predict_manova10(int newvar, const void *record, predict_ctx *ctx);
int predict_manova(int newvar, const void *record, predict_ctx *ctx);
