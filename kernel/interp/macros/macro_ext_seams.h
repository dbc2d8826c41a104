// The serset query of the extended macro functions, which stands in for the
// graph subsystem, which this build lacks, and answers as it does
// when no serset exists.
#pragma once

#include "kernel/interp/parse/parse_ctx.h"

// The serset query of the graph subsystem.
int serset_query_points(parse_ctx *pc, char *out);
