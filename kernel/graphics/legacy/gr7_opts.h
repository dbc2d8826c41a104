#pragma once
// The option parsers the version-7 plot types share (pens, symbols,
// connections, shading, sizes, trim, titles, by()), the texts shown for
// variables and by-groups, and the split of sorted data into by-groups.
// They read the options of the running command from the global syntax
// context and mark what they take as used.
#include <cstdint>
#include <string>
#include <vector>

struct vlab_set;

struct gr7_symbol {
    int32_t code = 0;              // 0 . 1 O 2 S 3 T 4 o 5 d 6 p 7 x, 255 invisible; a variable for text
    const vlab_set *labels = nullptr;
    uint8_t is_text = 0;           // a text symbol: code is the variable, 0 the observation number
};

struct gr7_connect {
    int32_t style = 0;             // 0 . 1 l 2 m 3 s 4 J 5 || 6 II 7 L
    char pattern[8] = "l";
};

enum : int32_t { GR7_CN_NONE = 0, GR7_CN_L = 1, GR7_CN_M = 2, GR7_CN_S = 3, GR7_CN_J = 4, GR7_CN_BARS = 5,
                 GR7_CN_CAPS = 6, GR7_CN_BIGL = 7 };

constexpr int GR7_TITLE_BYTES = 69;
// Title slots t1 t2 l1 l2 b1 b2 r1 r2.
struct gr7_titles {
    std::string slot[8];
};

int gr7_pen_option(int min, int count, int32_t *pens);
int gr7_shading_option(int count, int32_t *codes);
// The option letter + "size": a percentage (5 to 800, default 100) of base.
int gr7_size_option(int32_t *out, char letter, int min, int base);
int gr7_trim_option(int32_t *out);
// One integer option: default when absent, a non-integer marked as
// incorrectly specified; outside low..high the range message and 198.
int gr7_int_option(int32_t *out, const char *name, int min, int dflt, int low, int high);
int gr7_symbol_parse(const char *text, int count, bool all_invisible_first, gr7_symbol *symbols);
int gr7_symbol_option(int count, gr7_symbol *symbols);
int gr7_connect_parse(const char *text, int count, int pair_limit, gr7_connect *connects, bool *needs_sort);
int gr7_connect_option(int count, int pair_limit, gr7_connect *connects, bool *needs_sort);
void gr7_title_options(gr7_titles *t);
// by(): the variable's number, 0 when absent, or the negated code of the
// failed lookup.
int gr7_by_option();

std::string gr7_var_title(int32_t var, size_t length);
// The title of varlist entry `entry` of the running command; an operated
// entry shows its operator and source variable, as L2D.gnp.
std::string gr7_axis_title(int entry, size_t length);
std::string gr7_group_label(int32_t var, int64_t obs, bool bare);

// The by-groups of var over first..*last (var 0: one group); the number
// of groups, 0 when no observation has a value, or a negative code.
// *last is moved before a missing tail.
int gr7_by_groups(int32_t var, int64_t first, int64_t *last, int64_t *starts, int64_t *ends, int capacity);

// The options that open a plot of several variables in by() groups: the
// variable count, min_vars to max_vars (102 below, 103 above), then by()
// and, with it, accumulate (two letters at least) and totals. 0 or the
// code.
int gr7_grouped_plot_options(int min_vars, int max_vars, int32_t *nvars, int32_t *byvar, uint8_t *accumulate,
                             uint8_t *totals);

// The observation groups of a plot: the by() groups of the in-range
// observations, with the total group after them.
struct gr7_groups {
    std::vector<int64_t> starts, ends;
    int64_t last = 0;   // the in-range end, moved before a missing tail
    int n = 0;
    bool total = false;
};
// The by-groups of byvar over the command's observations (at most cap),
// and the total group when totals and there are two or more. With no
// observations "no observations" is shown and g->n is 0. 0 or the code.
int gr7_plot_groups(int32_t byvar, bool totals, int cap, gr7_groups *g);

// The value of a numeric variable: true when missing (with log, also when
// at or below 0; the value is then its natural logarithm).
bool gr7_value_at(double *out, int32_t var, int64_t obs, bool log);
// The command's if condition holds at obs.
bool gr7_if_holds(int64_t obs);
// The command's weight at obs; 1 without weights.
double gr7_weight_at(int64_t obs);
bool gr7_weighted();
