// A copy of a stored version-10 model as the coefficient references, the
// constraint display and the regression display read it: the number of
// model variables, whether it has a constant, the number of equations (1
// for an anova), and per term its variables and cells; for an anova, the
// model record itself, which labels the design columns.
#pragma once
#include <cstdint>
#include <vector>

struct anova10_model;

// One term: its variables (positions in the model's variable list) and its
// cells in order, each with one level code per variable (0: a variable
// without levels, matching any) and its stored column (the design column
// + 1 with a constant, + 2 without).
struct anova10_view_term {
    std::vector<int32_t> vars;
    std::vector<std::vector<int32_t>> levels;
    std::vector<int32_t> columns;
};

struct anova10_view {
    int32_t nvars = 0;
    uint8_t has_cons = 0;
    int32_t neq = 1;
    std::vector<anova10_view_term> terms;
    anova10_model *model = nullptr;   // owned; null for a view of another model
};

// The stored "anova" (stored: its payload, or null to find it), or null
// when there is none or memory fails.
anova10_view *anova10_view_load(const void *stored);
void anova10_view_free(anova10_view *m);
// The stripe name of coefficient column j (a[2]*b[1], "_cons"), the names
// from the stripe "vn"; false for a column the model does not have.
bool anova10_view_column_name(const anova10_view *m, int j, char *buf, int size);
