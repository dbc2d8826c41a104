// The date and time text readers are not part of this build yet: every text
// reads as a text that holds no date, which the readers report as the
// system missing value.
#include "kernel/expr/date_parse.h"

#include "kernel/data/dsa_types.h"

double date_parse_mask(const char *, const char *, double) { return missing_double(0); }

double date_parse_datetime(const char *, const char *, double, char) { return missing_double(0); }

double date_parse_period(char, const char *, const char *, double) { return missing_double(0); }
