// anovadef: the design columns of the last anova or manova fit (current or
// version-10), as r(tid#) labels, as the printed order of columns, or with
// `alt` as r(tn#) names and r(tl#) levels.
#pragma once
#include <cstdint>

struct manova_model;
struct manova10_model;

// The design listing of a manova model of n design columns per equation:
// with show the numbered list (and, with note, the line on its repetition
// for each dependent variable), else r(tid#). 0 or the Break code.
int manova_design_order_list(const manova_model *m, int32_t n, bool show, bool note);
// The `alt` form: r(tn#) and r(tl#). 0 or the Break code.
int manova_design_columns_alt(const manova_model *m, int32_t n);
// The same for a version-10 manova model (the constant first).
int manova10_design_order_list(const manova10_model *m, int32_t n, bool show, bool note);
int manova10_design_columns_alt(const manova10_model *m, int32_t n);
