// The date and time built-ins of expressions as the evaluator calls them:
// the calendar conversions, the clock functions, the date-text readers and
// the business-date functions.
#pragma once

// Registers their handlers with the evaluator.
void date_fn_install();
