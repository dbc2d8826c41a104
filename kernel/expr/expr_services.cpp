// The expression language's table of services from the areas above it,
// with what each entry means while its area has not filled it.
#include "kernel/expr/expr_services.h"

const uint8_t expr_setting_off = 0;

double expr_no_ts_value(const char *, int, int64_t) { return 0x1p1023; }

constinit expr_services_table expr_services;
