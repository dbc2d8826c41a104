// Predictions after the version-10 MANOVA model ("manova" record). This
// build lacks the version-10 MANOVA record: its loader finds no model, and
// the engine answers as for a missing model (909).
#pragma once

struct predict_ctx;

// record: the payload of the model's stored record, or null. 0 or a code.
int predict_manova10(int newvar, const void *record, predict_ctx *ctx);
