// The expression language's table of services from the areas above it,
// with what each entry means while its area has not filled it.
#include "kernel/expr/expr_services.h"

namespace {

const uint8_t setting_off = 0;

// Without the parser no operator is known: every operated value is ".".
double no_ts_value(const char *, int, int64_t) { return 0x1p1023; }

}  // namespace

expr_services_table::expr_services_table()
    : expr_revar(&setting_off), irngalways64(&setting_off), ts_value(no_ts_value)
{
}

expr_services_table expr_services;
