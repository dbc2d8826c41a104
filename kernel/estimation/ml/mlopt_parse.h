// The iteration options of the kernel maximisers: every kernel estimator
// that fits by Newton-Raphson (nr_maximize) reads iterate(), tolerance(),
// ltolerance(), nrtolerance() or nonrtolerance, trace, log/nolog, offset()
// and crittype() through mlopt_parse into its fit context.
#pragma once

struct parse_ctx;
struct syntax_ctx;
struct mlk_context;

// Reads the options from the parsed option list of opts into ctx, marking
// each one it reads as used so that the command's leftover check passes
// it. offset_min is the minimum abbreviation of "offset", 0 when the
// command has no offset option. Before the call the caller puts the
// default of the log switch into ctx->log. 0, or 198 after the range
// message of iterate() or of a tolerance; an argument that cannot be read
// leaves its option marked incorrectly specified for the leftover check.
int mlopt_parse(parse_ctx *tok, syntax_ctx *opts, mlk_context *ctx, int offset_min);

// One tolerance option: absent or unreadable stores dflt and given = 0;
// a value outside [0, .1] prints "<name> must be between 0 and .1" and
// gives 198; else stores it and given = 1. 0 or 198.
int mlopt_tolerance(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double *out, unsigned char *given,
                    double dflt);
