// Coefficient references in expressions: _b[name], _coef[name], _se[name]
// and their equation forms resolve to a position of the current
// coefficient vector and its present value or standard error.
//
// Two lookups: by the column names of the results (the stripe "colnames",
// every current estimator), and the legacy lookup of the version-10
// analysis-of-variance models and the multinomial-logit kernel, where a
// term is named by its variables and category levels, a[2]*b[1].
//
// Texts are the bracketed reference "[...]" from its "[" to just after its
// "]". Positions are 0-based; COEF_NO_COLUMN marks a coefficient that
// exists without a column (the constant of a model without one) and has
// the value 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct anova10_view;
struct ms_eldesc;

constexpr int COEF_NO_COLUMN = 120000;
constexpr int COEF_ITEMS_MAX = 8;        // variables of one legacy term
constexpr int COEF_ITEM_NAME_MAX = 128;  // bytes of one item's name
constexpr int COEF_NAME_SLOT = 129;

// Kinds of reference.
enum : int { COEF_VALUE = 1, COEF_SE = 2 };

// One item of a legacy term: a name and its category level (-1 none).
struct coef_item {
    std::string name;
    int32_t level = -1;
};

// The dispatcher: the legacy lookup for estimation classes 0, 2, 4 and 9,
// the column-name lookup otherwise. hint: the equation of an [eq]
// reference, else -1 under user version 15 or later and 0 below. 0 with
// the value and position, or a code after its message.
int expr_matrix_temp(const char *text, const char *end, int kind, int hint, double *value, int *position);
// The 0-based equation of an [eq] reference among the equations of the
// current coefficient vector; -1 when there is none of that name.
int coef_equation_index(const char *name);

// The column-name lookup with its work buffer and element record.
int coef_ref_stripe(const char *text, const char *end, int kind, int hint, double *value, int *position,
                    char *work, ms_eldesc *desc);
// The legacy lookup with its name table (matsize slots of 129 bytes); the
// model it loaded is left in *model for the caller to free.
int coef_ref_legacy(const char *text, const char *end, int kind, int hint, double *value, int *position,
                    char *names, anova10_view **model);

// The items of a legacy reference; 198 after its message when the text is
// malformed, holds more than 8 items or a name longer than 128 bytes.
int coef_legacy_items(const char *text, const char *end, std::vector<coef_item> *items);
// The anova and manova steps on a loaded model (names: the name table).
int coef_ref_anova10(const anova10_view *m, const std::vector<coef_item> &items, int kind, int row, char *names,
                     const char *text, const char *end, double *value, int *position);
int manova10_coef_ref(const anova10_view *m, const std::vector<coef_item> &items, int kind, int row, char *names,
                      const char *text, const char *end, double *value, int *position);

// 0-based index of a regressor name among count names (exact, else a
// unique prefix); minus 111 after the ambiguity or "regressor NAME not
// found" message.
int coef_name_index(const char *name, const char *table, int count);
// "_b[...] not found"; 111.
int coef_not_found(const char *text, const char *end);
// The value (kind 1) or standard error (kind 2) at a row and column of
// e(b); 0, or 303 for a row beyond e(b).
int coef_value(int kind, int cls, int row, int column, int *position, double *value);
// The term made of exactly these variables (in any order); -1 none.
int anova10_term_find(const anova10_view *m, const int *vars, int count);
int manova10_term_find(const anova10_view *m, const int *vars, int count);
// The manova position rule: column + row * (columns of e(b) / neq).
int manova10_coef_value(int kind, int row, int neq, int column, int *position, double *value);
