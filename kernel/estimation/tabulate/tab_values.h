// What the frequency tables of tabulate share: the observation test with
// its weight, the registry of the distinct values of a variable, their
// ascending order, and the printers of a string value and of a frequency
// in a table cell.
//
// The registry keeps, for each distinct value in the order the values were
// first met, only the observation at which it was first met (its
// representative); a value is always read back from the dataset there.
// Values are found through a hash index over the values (numbers by their
// exact double, so "." and ".a" to ".z" are distinct and nothing is
// rounded; strings by their bytes), with the value found last kept at
// hand, so that a data pass costs one probe per observation; the order is
// one sort of the distinct values.
#pragma once
#include <cstdint>
#include <vector>

struct parse_ctx;
struct syntax_ctx;

constexpr double TAB_MISSING = 0x1p1023;   // "."

// Observations handled by one call of tab_obs_weights.
constexpr int TAB_BLOCK = 2048;

// The registry of one variable's distinct values.
struct tab_registry {
    int var = 0;
    uint8_t is_str = 0;      // a string variable (str# or strL)
    uint8_t is_strl = 0;
    int64_t *first = nullptr;   // representative observations, limit entries
    int32_t last = -1;          // index of the last value registered
    int32_t limit = 0;          // most distinct values
    // The hash index: slot -> value index, -1 empty; per value index its
    // key (the bits of a number, the hash of a string's bytes).
    std::vector<int32_t> slots;
    std::vector<uint64_t> keys;
    uint64_t mask = 0;
    uint64_t cached_key = 0;
    int32_t cached = -1;
};

// Sets up the registry of variable var over the caller's array of limit
// representative observations. 0 or 909 (reported).
int tab_registry_init(tab_registry *reg, int var, int64_t *first, int32_t limit);

// The index (0-based) of the value of the registry's variable at obs,
// registering it when new; -134 after "too many values" when a new value
// would pass the limit; minus the strL error code after its message.
int tab_value_slot(tab_registry *reg, int64_t obs);
// The same for a numeric variable whose value x at obs was read already.
int tab_value_slot_number(tab_registry *reg, double x, int64_t obs);

// The index of the value at obs when it is registered, else -1 (or minus
// the strL error code).
int tab_value_find(tab_registry *reg, int64_t obs);

// Orders two values of a variable, at observations a and b: numbers as
// doubles (missing values after every number, "." before ".a" to ".z"),
// strings by their unsigned bytes (the empty string first). -1, 0 or 1.
int tab_value_compare(int var, bool is_str, int64_t a, int64_t b);

// order[0 .. n-1] the value indexes in ascending value order and order[n]
// the number of values n = last + 1. 0.
int tab_value_sort(const tab_registry *reg, int32_t *order);

// The value of a numeric variable at an observation as a double.
double tab_number_at(int var, int64_t obs);

// The bytes of a string variable's value at obs, read in place (a strL's
// text without its terminating NUL). 0, or the strL error code after its
// message when the value cannot be read.
int tab_str_bytes(int var, int64_t obs, const char **bytes, int64_t *length, bool *binary);

// The observation test of the frequency tables for the observations lo ..
// lo + n - 1 (n at most TAB_BLOCK) of the command's context: with an if
// condition a result of 0 skips an observation (a missing one does not);
// unless keep_missing, a missing numeric value or an empty string in any
// variable of the varlist skips it; with weights a missing weight or a
// weight of 0 skips it, a negative one stops with 402 and, with frequency
// weights, one that is not a whole number with 401. w[i] is the weight of a
// used observation (1 without weights), or -1. values[k][i], when values[k]
// is not null, the value of numeric varlist variable k. The window system
// is polled once per call. Returns the number of observations passed
// before the first failure (n without one) and the failure's code in *rc
// (0, 1 Break, 401, 402, or a strL code), its message printed.
int tab_obs_weights(syntax_ctx *ctx, bool keep_missing, int64_t lo, int n, double *w, double *const values[2],
                    int *rc);

// A string value in a cell of width display columns (at most 2,044): cut
// to the width with ".." marking the cut, right- or left-aligned, with
// markdown a leading "_" or "*" preceded by a backslash. Text style. 0 or
// the strL error code.
int tab_print_strval(int var, int64_t obs, int width, bool left, bool markdown);

// A frequency right-aligned in a field of width 11 (or 10): "%13.0gc"
// ("%12.0gc") without its leading blanks when that fits, else "%11.0gc"
// ("%10.0gc") as it comes. tab_print_freq is the form without commas. In
// the current output style.
void tab_print_freq_c(int width, double x);
void tab_print_freq(int width, double x);

// The subpop() option: its variable, 0 when it is absent or empty; an
// argument that is not one existing variable leaves the option marked incorrectly
// specified for the left-over check.
int tab_subpop_option(parse_ctx *tok, syntax_ctx *ctx);

// An option naming a matrix or a variable to make (dst holds size bytes):
// 0 when it is absent or its name is valid, else the name error and 198.
// Empty parentheses name nothing and are refused like any other bad name.
int tab_name_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int min, char *dst, int size);

// The weight kinds of the syntax context.
bool tab_weights_frequency(const syntax_ctx *ctx);
bool tab_weights_analytic(const syntax_ctx *ctx);
