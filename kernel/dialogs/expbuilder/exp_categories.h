// The expression builder's categories and items: the category tree of each
// mode of an EXP control, the items each category lists (from the
// reference tables or from the program's live state: stored results,
// coefficients, variables, macros, scalars, matrices, notes and
// characteristics), the description of a selected item and the text an
// item inserts. Everything here is text; the builder window puts it into
// its widgets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Modes of an EXP control (its member mode).
enum exp_mode : int {
    EXP_MODE_NONE = 0,
    EXP_MODE_PARAMETER = 1,
    EXP_MODE_MATRIXONLY = 2,
    EXP_MODE_SIMPLE = 3,
    EXP_MODE_BAYES = 4,
    EXP_MODE_BAYESSUM = 5,
};

enum exp_tree_id : int {
    EXP_TREE_MATRIX = 0,
    EXP_TREE_SIMPLE = 1,
    EXP_TREE_FULL = 2,
};

// One row of a category tree: the full path (levels joined by " > "), the
// second-level text (empty at the top level) and the third-level text.
struct exp_category_row {
    const char *path;
    const char *level2;
    const char *level3;
};

// The highest category number of any tree.
constexpr int EXP_CATEGORY_MAX = 76;
// The item of an empty list of live state.
constexpr const char *EXP_NONE_ITEM = "<None>";

// The tree a mode shows, its rows (ending with a row whose path is null)
// and the first row shown (the default mode leaves out "Parameters").
int exp_tree_of_mode(int mode);
const exp_category_row *exp_tree_rows(int tree);
int exp_tree_row_count(int tree);
int exp_tree_first_row(int mode);
// The Bayesian flag of a mode: 1 bayes, 2 bayessum, else 0.
int exp_bayes_flag(int mode);
// A control object's mode member read as a mode (a missing or absent value
// is the default mode).
int exp_mode_from_value(double value, bool present);

// One item of the tree as the builder adds it: its text, its category
// number (the item data) and its level (1 root, 2, 3).
struct exp_tree_item {
    std::string text;
    int category;
    int level;
};
// The items of the tree of the mode, in the order they are added; each
// second-level item hangs under the root before it, each third-level item
// under the second-level item added last.
std::vector<exp_tree_item> exp_tree_items(int mode);

// The list of a category (Algorithm of the lists): appended to items. The
// return is 0, or 9710 when the scratch space for a parameter list could
// not be had (its message printed, no empty mark added).
int exp_fill_matrix(std::vector<std::string> *items, int category);
int exp_fill_simple(std::vector<std::string> *items, int category);
int exp_fill_full(std::vector<std::string> *items, int category, int bayes);
int exp_fill_category(std::vector<std::string> *items, int mode, int category);

// The live-state lists; each returns the number of names it appended.
// kind: 'e' or 'r' with 's' scalars, 'm' macros, 'x' matrices ("es" ...).
int exp_list_results(std::vector<std::string> *items, const char *kind);
int exp_list_coefficients(std::vector<std::string> *items);
int exp_list_locals(std::vector<std::string> *items);
int exp_list_kind(std::vector<std::string> *items, int kind);
int exp_list_scalars(std::vector<std::string> *items, bool strings);
int exp_list_variables(std::vector<std::string> *items);
int exp_list_chars(std::vector<std::string> *items, bool notes_only);
// -9710 when the scratch space could not be had.
int exp_list_params(std::vector<std::string> *items);
int exp_list_parnames(std::vector<std::string> *items);

// The description of item (at position row of the list) in a category.
std::string exp_describe(int mode, int category, int row, const std::string &item);
std::string exp_describe_matrix(int category, int row, const std::string &item);
std::string exp_describe_simple(int category, int row, const std::string &item);
std::string exp_describe_full(int category, int row, const std::string &item, int bayes);

// The insertion text of an item: 0 with *out set (empty: the selection is
// only deleted); 1 when the category inserts nothing at all (the
// Statistical root, or a category beyond the tree's last row).
int exp_insert_text(int mode, int category, int row, const std::string &item, std::string *out);
int exp_insert_simple(std::string *out, int category, int row, const std::string &item);
int exp_insert_full(std::string *out, int category, int row, const std::string &item, int bayes);

// The value texts of the descriptions.
std::string exp_coef_text(const std::string &name, bool standard_error);
std::string exp_eresult_text(const std::string &name, bool macro);
std::string exp_ematrix_text(const std::string &name);
std::string exp_rresult_text(const std::string &name);
std::string exp_creturn_text(const std::string &name);
std::string exp_scalar_text(const std::string &name);
std::string exp_char_text(const std::string &item);
std::string exp_macro_text(const std::string &stored_name);

// A text cut to at most max bytes without splitting a UTF-8 character.
std::string exp_cut_utf8(const std::string &text, size_t max);
