// Reading the current serset from programs: the extended macro function
// serset (queries and hit tests) and the expression functions serset() and
// strserset().
#pragma once
#include <string>

#include "kernel/interp/core/parse_ctx.h"

// The words after "serset" of an extended macro function, answered into
// out. 0 or a return code after its message.
int serset_query_points(parse_ctx *pc, char *out);
// serset(j, i): the value of variable j at observation i (both 1-based).
double bif_serset(double j, double i);
// strserset(j, i): the text of string variable j at observation i.
std::string serset_str_value(double j, double i);

// The hit tests on plain coordinate arrays (missing coordinates as the
// system missing value); the answers are as the macro function gives them.
double hit_segment_distance(double u1, double v1, double u2, double v2, double p, double q);
