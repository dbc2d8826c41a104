// Predictions from results with several equations: until their engine is
// built, such results have no predictions to offer.
#include "kernel/estimation/predict/predict_ctx.h"

#include "kernel/interp/err_msg.h"

int predict_multi(int, const ms_stripe *, predict_ctx *) { return err_report(301); }
