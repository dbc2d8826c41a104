// Services the expression compiler reads names and stored values through,
// owned by the settings, stored-results, estimation, matrix and
// characteristics code.  Until those are built these answer as for an
// absent object: no c() value of that name, no stored result, no current
// estimation results, no characteristic.
#pragma once

// c(name): 1 with *x for a numeric value, 2 with the text for a string
// value (text holds size bytes), another value when name is not a c() name.
int creturn_value(const char *name, char *text, int size, double *x);

// Stored results of class 3 r(), 4 pending return(), 5 e(), 6 s(): 0 not
// found, 15 numeric, 5179 string, 9 matrix; the result found is remembered.
int result_lookup_class(int cls, const char *name);
// The same for an e() result.
int eret_lookup(const char *name);
// The remembered result as a number, and its text (cut to size bytes).
double result_found_value();
void result_found_text(char *dst, int size);
// Non-zero while estimation results are active.
int eret_is_active();

// The equation number of an equation name in the current coefficient
// vector; negative when absent.
int coef_index_bn(const char *name);
// The value and 1-based column of a coefficient of the current estimation
// results (kind 1 coefficient, 2 standard error; eq_or_flag the equation
// number of an [eq] reference, else the version-15 flag); 0, or a return
// code after its message.
int coef_ref_lookup(const char *text, const char *end, int kind, int eq_or_flag, double *value,
                    int *column);

// The internal name of a standard estimation matrix ("b" gives "_b", "V"
// gives "VCE", from version 11 on "Cns" gives "Cns"); null otherwise.
const char *eret_matrix_canon(const char *name);

// The characteristic owner[name]: its text and length, null when absent.
const char *char_get(const char *owner, const char *name, int *length);
