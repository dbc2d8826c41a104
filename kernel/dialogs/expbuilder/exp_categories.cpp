// The expression builder's category trees, item lists, descriptions and
// insertion texts.
#include "kernel/dialogs/expbuilder/exp_categories.h"

#include <cmath>
#include <cstring>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "kernel/dialogs/expbuilder/exp_ref_tables.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/numfmt.h"

namespace {

// ---- the trees ------------------------------------------------------------------

const exp_category_row matrix_tree[] = {
    {"Estimation results matrices", "", ""},
    {"Returned results matrices", "", ""},
    {"User defined matrices", "", ""},
    {"Matrix functions", "", ""},
    {nullptr, nullptr, nullptr},
};

#define EXP_DIST_ROWS(P, L)                                                                                  \
    {P "Beta", L "Beta", "Beta"}, {P "Binomial", L "Binomial", "Binomial"}, {P "Cauchy", L "Cauchy", "Cauchy"}, \
        {P "Chi-squared", L "Chi-squared", "Chi-squared"}, {P "Dunnett's", L "Dunnett's", "Dunnett's"},     \
        {P "Exponential", L "Exponential", "Exponential"}, {P "F", L "F", "F"}, {P "Gamma", L "Gamma", "Gamma"}, \
        {P "Hypergeometric", L "Hypergeometric", "Hypergeometric"},                                          \
        {P "Inverse Gaussian", L "Inverse Gaussian", "Inverse Gaussian"}, {P "Laplace", L "Laplace", "Laplace"}, \
        {P "Logistic", L "Logistic", "Logistic"}, {P "Negative binomial", L "Negative binomial", "Negative binomial"}, \
        {P "Normal", L "Normal", "Normal"}, {P "Poisson", L "Poisson", "Poisson"}, {P "t", L "t", "t"},       \
        {P "Tukey's", L "Tukey's", "Tukey's"}, {P "Weibull", L "Weibull", "Weibull"},                       \
        {P "Weibull PH", L "Weibull PH", "Weibull PH"}, {P "Wishart", L "Wishart", "Wishart"}

const exp_category_row simple_tree[] = {
    {"Functions", "", ""},
    {"Functions > Date and time", "Date and time", ""},
    {"Functions > Mathematical", "Mathematical", ""},
    {"Functions > Programming", "Programming", ""},
    {"Functions > Random-number", "Random-number", ""},
    {"Functions > Selecting time spans", "Selecting time spans", ""},
    {"Functions > Statistical", "Statistical", ""},
    EXP_DIST_ROWS("Functions > Statistical > ", "Statistical > "),
    {"Functions > String", "String", ""},
    {"Functions > Trigonometric", "Trigonometric", ""},
    {"Coefficients", "", ""},
    {"Coefficients > Coefficients", "Coefficients", ""},
    {"Coefficients > Standard errors", "Standard errors", ""},
    {"Estimation results", "", ""},
    {"Estimation results > Scalars", "Scalars", ""},
    {"Estimation results > Macros", "Macros", ""},
    {"Returned results", "", ""},
    {"Returned results > Scalars", "Scalars", ""},
    {"Returned results > Macros", "Macros", ""},
    {"Macros", "", ""},
    {"Macros > Local", "Local", ""},
    {"Macros > Global", "Global", ""},
    {"Scalars", "", ""},
    {"Scalars > Numeric", "Numeric", ""},
    {"Scalars > String", "String", ""},
    {nullptr, nullptr, nullptr},
};

const exp_category_row full_tree[] = {
    {"Parameters", "", ""},
    {"Operators", "", ""},
    {"Operators > Arithmetic", "Arithmetic", ""},
    {"Operators > Logical", "Logical", ""},
    {"Operators > Relational", "Relational", ""},
    {"Operators > String", "String", ""},
    {"Operators > Time-series", "Time-series", ""},
    {"Functions", "", ""},
    {"Functions > Date and time", "Date and time", ""},
    {"Functions > Mathematical", "Mathematical", ""},
    {"Functions > Matrix", "Matrix", ""},
    {"Functions > Programming", "Programming", ""},
    {"Functions > Random-number", "Random-number", ""},
    {"Functions > Selecting time spans", "Selecting time spans", ""},
    {"Functions > Statistical", "Statistical", ""},
    EXP_DIST_ROWS("Functions > Statistical > ", "Statistical > "),
    {"Functions > String", "String", ""},
    {"Functions > Trigonometric", "Trigonometric", ""},
    {"Subscript", "", ""},
    {"Variables", "", ""},
    {"Coefficients", "", ""},
    {"Coefficients > Coefficients", "Coefficients", ""},
    {"Coefficients > Standard errors", "Standard errors", ""},
    {"Estimation results", "", ""},
    {"Estimation results > Scalars", "Scalars", ""},
    {"Estimation results > Macros", "Macros", ""},
    {"Estimation results > Matrices", "Matrices", ""},
    {"Returned results", "", ""},
    {"Returned results > Scalars", "Scalars", ""},
    {"Returned results > Macros", "Macros", ""},
    {"Returned results > Matrices", "Matrices", ""},
    {"System parameters", "", ""},
    {"System parameters > System values", "System values", ""},
    {"System parameters > Directories and paths", "Directories and paths", ""},
    {"System parameters > System limits", "System limits", ""},
    {"System parameters > Numerical and string limits", "Numerical and string limits", ""},
    {"System parameters > Current dataset", "Current dataset", ""},
    {"System parameters > Memory settings", "Memory settings", ""},
    {"System parameters > Output settings", "Output settings", ""},
    {"System parameters > Interface settings", "Interface settings", ""},
    {"System parameters > Graphics settings", "Graphics settings", ""},
    {"System parameters > Efficiency settings", "Efficiency settings", ""},
    {"System parameters > Network settings", "Network settings", ""},
    {"System parameters > Update settings", "Update settings", ""},
    {"System parameters > Trace settings", "Trace settings", ""},
    {"System parameters > Kavu settings", "Kavu settings", ""},
    {"System parameters > Unicode settings", "Unicode settings", ""},
    {"System parameters > Other settings", "Other settings", ""},
    {"System parameters > Other", "Other", ""},
    {"Matrices", "", ""},
    {"Macros", "", ""},
    {"Macros > Local", "Local", ""},
    {"Macros > Global", "Global", ""},
    {"Scalars", "", ""},
    {"Scalars > Numeric", "Numeric", ""},
    {"Scalars > String", "String", ""},
    {"Notes", "", ""},
    {"Characteristics", "", ""},
    {nullptr, nullptr, nullptr},
};
#undef EXP_DIST_ROWS

static_assert(sizeof matrix_tree / sizeof matrix_tree[0] == 4 + 1);
static_assert(sizeof simple_tree / sizeof simple_tree[0] == 44 + 1);
static_assert(sizeof full_tree / sizeof full_tree[0] == 77 + 1);

// ---- what a category is ---------------------------------------------------------

enum cat_kind {
    CK_ROOT,        // lists nothing, inserts nothing
    CK_STATROOT,    // the Statistical root: inserts nothing and fails
    CK_BEYOND,      // a number past the tree's last row
    CK_REF,         // a reference table
    CK_CREF,        // a c() table
    CK_BPARAM,      // parameters of the Bayesian modes
    CK_VARS,
    CK_COEF,
    CK_SE,
    CK_ES, CK_EM, CK_EX,
    CK_RS, CK_RM, CK_RX,
    CK_MATS,        // the full tree's global matrices
    CK_USERMAT,     // the matrix-only tree's global matrices
    CK_LOCALS,
    CK_GLOBALS,
    CK_NUMSC,
    CK_STRSC,
    CK_NOTES,
    CK_CHARS,
};

struct cat_info {
    cat_kind kind;
    int table;   // the reference table of CK_REF and CK_CREF
};

cat_info kind_of(int tree, int c, int bayes)
{
    if (c < 0 || c >= exp_tree_row_count(tree)) return {CK_BEYOND, -1};
    if (tree == EXP_TREE_MATRIX) {
        static const cat_info m[] = {{CK_EX, -1}, {CK_RX, -1}, {CK_USERMAT, -1}, {CK_REF, EXP_TBL_MATRIX}};
        return m[c];
    }
    if (tree == EXP_TREE_SIMPLE) {
        if (c >= 1 && c <= 5) return {CK_REF, c == 5 ? EXP_TBL_TIMESPAN : EXP_TBL_DATE + (c - 1) + (c >= 3 ? 1 : 0)};
        if (c >= 7 && c <= 26) return {CK_REF, EXP_TBL_DIST_FIRST + (c - 7)};
        switch (c) {
        case 6: return {CK_STATROOT, -1};
        case 27: return {CK_REF, EXP_TBL_STRING};
        case 28: return {CK_REF, EXP_TBL_TRIG};
        case 30: return {CK_COEF, -1};
        case 31: return {CK_SE, -1};
        case 33: return {CK_ES, -1};
        case 34: return {CK_EM, -1};
        case 36: return {CK_RS, -1};
        case 37: return {CK_RM, -1};
        case 39: return {CK_LOCALS, -1};
        case 40: return {CK_GLOBALS, -1};
        case 42: return {CK_NUMSC, -1};
        case 43: return {CK_STRSC, -1};
        default: return {CK_ROOT, -1};
        }
    }
    if (c == 0) return bayes ? cat_info{CK_BPARAM, -1} : cat_info{CK_REF, EXP_TBL_PARAMETERS};
    if (c >= 2 && c <= 6) return {CK_REF, EXP_TBL_ARITHMETIC + (c - 2)};
    if (c >= 8 && c <= 13) return {CK_REF, EXP_TBL_DATE + (c - 8)};
    if (c >= 15 && c <= 34) return {CK_REF, EXP_TBL_DIST_FIRST + (c - 15)};
    if (c >= 51 && c <= 67) return {CK_CREF, EXP_TBL_C_FIRST + (c - 51)};
    switch (c) {
    case 14: return {CK_STATROOT, -1};
    case 35: return {CK_REF, EXP_TBL_STRING};
    case 36: return {CK_REF, EXP_TBL_TRIG};
    case 37: return {CK_REF, EXP_TBL_SUBSCRIPTS};
    case 38: return {CK_VARS, -1};
    case 40: return {CK_COEF, -1};
    case 41: return {CK_SE, -1};
    case 43: return {CK_ES, -1};
    case 44: return {CK_EM, -1};
    case 45: return {CK_EX, -1};
    case 47: return {CK_RS, -1};
    case 48: return {CK_RM, -1};
    case 49: return {CK_RX, -1};
    case 68: return {CK_MATS, -1};
    case 70: return {CK_LOCALS, -1};
    case 71: return {CK_GLOBALS, -1};
    case 73: return {CK_NUMSC, -1};
    case 74: return {CK_STRSC, -1};
    case 75: return {CK_NOTES, -1};
    case 76: return {CK_CHARS, -1};
    default: return {CK_ROOT, -1};
    }
}

// ---- helpers ----------------------------------------------------------------------

bool visible_record(const nobj_rec *r) { return r->short2 == (int16_t)RESULT_VISIBLE; }

// The text of a macro-like payload (NUL-terminated within its length).
std::string payload_text(void *payload)
{
    if (!payload) return std::string();
    const nobj_rec *r = nobj_record(payload);
    const char *t = static_cast<const char *>(payload);
    return std::string(t, strnlen(t, (size_t)r->length));
}

// A shown value: cut to max bytes, "..." when the value reaches max.
std::string shown_value(const std::string &text, size_t max)
{
    std::string s = exp_cut_utf8(text, max);
    if (text.size() >= max) s += "...";
    return s;
}

std::string trim_blanks(const char *s)
{
    std::string t = s ? s : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

std::string format_g10(double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, "%10.0g", x);
    return trim_blanks(buf);
}

int add_names_of_kind(std::vector<std::string> *items, int kind, bool visible_only)
{
    if (kind < 0 || kind >= NOBJ_KINDS) return 0;
    int n = 0;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
        if (visible_only && !visible_record(r)) continue;
        items->push_back(r->name);
        ++n;
    }
    return n;
}

// Appends the empty mark when nothing was listed.
void empty_mark(std::vector<std::string> *items, int count)
{
    if (count == 0) items->push_back(EXP_NONE_ITEM);
}

// Splits a text at blanks.
std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ' ') ++p;
        size_t e = p;
        while (e < text.size() && text[e] != ' ') ++e;
        if (e > p) out.push_back(text.substr(p, e - p));
        p = e;
    }
    return out;
}

// The scratch copy of a parameter text in the kernel's work area; false
// (after the message) when the area cannot take it.
bool scratch_copy(const std::string &text, std::string *out)
{
    char *area = workbuf_take_n(text.size() + 1);
    if (!area) {
        err_print("unexpectedly out of memory\n");
        return false;
    }
    std::memcpy(area, text.c_str(), text.size() + 1);
    *out = area;
    workbuf_release(area);
    return true;
}

const char *empty_text(cat_kind k)
{
    switch (k) {
    case CK_BPARAM: return "Parameter created with bayesmh dialog";
    case CK_VARS: return "No variables in memory.";
    case CK_COEF: return "No coefficients in memory.";
    case CK_SE: return "No standard errors in memory.";
    case CK_ES: return "No estimation result scalars in memory.";
    case CK_EM: return "No estimation result macros in memory.";
    case CK_EX: return "No estimation result matrices in memory.";
    case CK_RS: return "No returned result scalars in memory.";
    case CK_RM: return "No returned result macros in memory.";
    case CK_RX: return "No returned result matrices in memory.";
    case CK_MATS: return "No matrices in memory.";
    case CK_LOCALS: return "No local macros in memory.";
    case CK_GLOBALS: return "No global macros in memory.";
    case CK_NUMSC: return "No numeric scalars in memory.";
    case CK_STRSC: return "No string scalars in memory.";
    case CK_NOTES: return "No notes in memory.";
    case CK_CHARS: return "No characteristics in memory.";
    default: return "";
    }
}

int fill(std::vector<std::string> *items, cat_info ci)
{
    int n = 0;
    switch (ci.kind) {
    case CK_ROOT:
    case CK_STATROOT:
    case CK_BEYOND:
        return 0;
    case CK_REF:
    case CK_CREF:
        for (const exp_ref_row &r : exp_ref_table(ci.table)) items->push_back(r.list_name);
        return 0;
    case CK_VARS: n = exp_list_variables(items); break;
    case CK_COEF:
    case CK_SE: n = exp_list_coefficients(items); break;
    case CK_ES: n = exp_list_results(items, "es"); break;
    case CK_EM: n = exp_list_results(items, "em"); break;
    case CK_EX: n = exp_list_results(items, "ex"); break;
    case CK_RS: n = exp_list_results(items, "rs"); break;
    case CK_RM: n = exp_list_results(items, "rm"); break;
    case CK_RX: n = exp_list_results(items, "rx"); break;
    case CK_MATS:
    case CK_USERMAT: n = exp_list_kind(items, MAT_CLASS_GLOBAL); break;
    case CK_LOCALS: n = exp_list_locals(items); break;
    case CK_GLOBALS: n = exp_list_kind(items, NOBJ_GLOBAL_MACRO); break;
    case CK_NUMSC: n = exp_list_scalars(items, false); break;
    case CK_STRSC: n = exp_list_scalars(items, true); break;
    case CK_NOTES: n = exp_list_chars(items, true); break;
    case CK_CHARS: n = exp_list_chars(items, false); break;
    case CK_BPARAM: break;   // filled by the caller, which knows the flag
    }
    empty_mark(items, n);
    return 0;
}

int fill_tree(std::vector<std::string> *items, int tree, int category, int bayes)
{
    const cat_info ci = kind_of(tree, category, bayes);
    if (ci.kind == CK_BPARAM) {
        const int n = bayes == 1 ? exp_list_params(items) : exp_list_parnames(items);
        if (n < 0) return 9710;
        empty_mark(items, n);
        return 0;
    }
    return fill(items, ci);
}

const exp_ref_row *ref_row(int table, int row)
{
    const std::vector<exp_ref_row> &t = exp_ref_table(table);
    return row >= 0 && (size_t)row < t.size() ? &t[(size_t)row] : nullptr;
}

std::string describe(int tree, int category, int row, const std::string &item, int bayes)
{
    const cat_info ci = kind_of(tree, category, bayes);
    if (item == EXP_NONE_ITEM) return empty_text(ci.kind);
    switch (ci.kind) {
    case CK_REF:
        if (const exp_ref_row *r = ref_row(ci.table, row)) return r->templ + ":  " + r->description;
        return std::string();
    case CK_CREF:
        if (const exp_ref_row *r = ref_row(ci.table, row))
            return r->templ + " = " + exp_creturn_text(r->list_name) + r->description;
        return std::string();
    case CK_BPARAM: return empty_text(CK_BPARAM);
    case CK_VARS: {
        std::string s = item + ":  ";
        const int v = varname_find_exact(item.c_str());
        if (v > 0) {
            char label[VARLAB_BUF_SIZE] = {};
            var_label_get(v, label);
            s += label[0] ? label : "No variable label defined";
        }
        return s;
    }
    case CK_COEF: return "_b[" + item + "]" + " = " + exp_coef_text(item, false);
    case CK_SE: return "_se[" + item + "]" + " = " + exp_coef_text(item, true);
    case CK_ES: return "e(" + item + ")" + " = " + exp_eresult_text(item, false);
    case CK_EM: return "e(" + item + ")" + ":  " + exp_eresult_text(item, true);
    case CK_EX: return "e(" + item + ")" + ":  " + exp_ematrix_text(item);
    case CK_RS: return "r(" + item + ")" + " = " + exp_rresult_text(item);
    case CK_RM: return "r(" + item + ")" + ":  " + exp_rresult_text(item);
    case CK_RX: return "r(" + item + ")" + ":  ";
    case CK_MATS: return item + ":  " + "A matrix in memory.";
    case CK_USERMAT: return std::string();
    case CK_LOCALS: return item + " = " + exp_macro_text("_" + item);
    case CK_GLOBALS: return item + " = " + exp_macro_text(item);
    case CK_NUMSC:
    case CK_STRSC: return item + " = " + exp_scalar_text(item);
    case CK_NOTES:
    case CK_CHARS: return item + " = " + exp_char_text(item);
    default: return std::string();
    }
}

int insert(std::string *out, int tree, int category, int row, const std::string &item, int bayes)
{
    out->clear();
    const cat_info ci = kind_of(tree, category, bayes);
    if (ci.kind == CK_STATROOT || ci.kind == CK_BEYOND) return 1;
    if (item == EXP_NONE_ITEM) return 0;
    const bool matrix_tree_cat = tree == EXP_TREE_MATRIX;
    switch (ci.kind) {
    case CK_REF:
        if (const exp_ref_row *r = ref_row(ci.table, row)) *out = " " + r->templ + " ";
        return 0;
    case CK_CREF:
        if (const exp_ref_row *r = ref_row(ci.table, row)) *out = " `" + r->templ + "' ";
        return 0;
    case CK_BPARAM:
    case CK_VARS:
    case CK_MATS:
    case CK_USERMAT:
    case CK_NUMSC:
    case CK_STRSC: *out = " " + item + " "; return 0;
    case CK_COEF: *out = " _b[" + item + "] "; return 0;
    case CK_SE: *out = " _se[" + item + "] "; return 0;
    case CK_ES:
    case CK_EM:
    case CK_EX: *out = matrix_tree_cat ? " e(" + item + ") " : " `e(" + item + ")' "; return 0;
    case CK_RS:
    case CK_RM:
    case CK_RX: *out = matrix_tree_cat ? " r(" + item + ") " : " `r(" + item + ")' "; return 0;
    case CK_LOCALS: *out = "`" + item + "'"; return 0;
    case CK_GLOBALS: *out = "$" + item; return 0;
    case CK_NOTES:
    case CK_CHARS: *out = " `" + item + "' "; return 0;
    default: return 0;
    }
}

}  // namespace

// ---- trees --------------------------------------------------------------------

int exp_tree_of_mode(int mode)
{
    if (mode == EXP_MODE_MATRIXONLY) return EXP_TREE_MATRIX;
    if (mode == EXP_MODE_SIMPLE) return EXP_TREE_SIMPLE;
    return EXP_TREE_FULL;
}

const exp_category_row *exp_tree_rows(int tree)
{
    return tree == EXP_TREE_MATRIX ? matrix_tree : tree == EXP_TREE_SIMPLE ? simple_tree : full_tree;
}

int exp_tree_row_count(int tree)
{
    int n = 0;
    for (const exp_category_row *r = exp_tree_rows(tree); r->path; ++r) ++n;
    return n;
}

int exp_tree_first_row(int mode)
{
    switch (mode) {
    case EXP_MODE_PARAMETER:
    case EXP_MODE_MATRIXONLY:
    case EXP_MODE_SIMPLE:
    case EXP_MODE_BAYES:
    case EXP_MODE_BAYESSUM: return 0;
    default: return 1;
    }
}

int exp_bayes_flag(int mode) { return mode == EXP_MODE_BAYES ? 1 : mode == EXP_MODE_BAYESSUM ? 2 : 0; }

int exp_mode_from_value(double value, bool present)
{
    if (!present || double_is_missing(value) || !(value >= 0 && value <= 5) || value != std::floor(value))
        return EXP_MODE_NONE;
    return (int)value;
}

std::vector<exp_tree_item> exp_tree_items(int mode)
{
    std::vector<exp_tree_item> out;
    const int tree = exp_tree_of_mode(mode);
    const exp_category_row *rows = exp_tree_rows(tree);
    for (int i = exp_tree_first_row(mode); rows[i].path; ++i) {
        const exp_category_row &r = rows[i];
        if (!r.level2[0]) out.push_back({r.path, i, 1});
        else if (!r.level3[0]) out.push_back({r.level2, i, 2});
        else out.push_back({r.level3, i, 3});
    }
    return out;
}

// ---- lists ----------------------------------------------------------------------

int exp_fill_matrix(std::vector<std::string> *items, int category)
{
    return fill_tree(items, EXP_TREE_MATRIX, category, 0);
}
int exp_fill_simple(std::vector<std::string> *items, int category)
{
    return fill_tree(items, EXP_TREE_SIMPLE, category, 0);
}
int exp_fill_full(std::vector<std::string> *items, int category, int bayes)
{
    return fill_tree(items, EXP_TREE_FULL, category, bayes);
}
int exp_fill_category(std::vector<std::string> *items, int mode, int category)
{
    return fill_tree(items, exp_tree_of_mode(mode), category, exp_bayes_flag(mode));
}

int exp_list_results(std::vector<std::string> *items, const char *kind)
{
    if (!kind || (kind[0] != 'e' && kind[0] != 'r')) return 0;
    const bool e = kind[0] == 'e';
    int n = 0;
    switch (kind[1]) {
    case 's': {
        const result_fast_array &fast = e ? results.e_fast : results.r_fast;
        if (e || (fast.flags & 1)) {
            for (int i = 0; i < fast.count && i < RESULT_FAST_SLOTS; ++i) {
                const result_fast_slot &s = fast.slot[i];
                if (!s.name[0] || s.attr != RESULT_VISIBLE) continue;
                items->push_back(s.name);
                ++n;
            }
        }
        return n + add_names_of_kind(items, e ? 25 : 20, true);
    }
    case 'm': return add_names_of_kind(items, e ? 26 : 21, true);
    case 'x':
        if (!e) return add_names_of_kind(items, 22, true);
        if (nobj_find("_b", MAT_CLASS_EST, nullptr)) items->push_back("b"), ++n;
        if (nobj_find("VCE", MAT_CLASS_EST, nullptr)) items->push_back("V"), ++n;
        if (interp.version >= 1100 && nobj_find("Cns", MAT_CLASS_EST, nullptr)) items->push_back("Cns"), ++n;
        return n + add_names_of_kind(items, MAT_CLASS_E, true);
    default: return 0;
    }
}

int exp_list_coefficients(std::vector<std::string> *items)
{
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!ms) return 0;
    int n = 0;
    std::vector<char> buf(2064 + 1, '\0');
    for (int i = 0; i < ms->nel; ++i) {
        std::fill(buf.begin(), buf.end(), '\0');
        if (ms_element_text(ms, i, 3, 0, 1, 0, buf.data(), 2064)) continue;
        items->push_back(buf.data());
        ++n;
    }
    return n;
}

int exp_list_locals(std::vector<std::string> *items)
{
    int n = 0;
    const int kind = interp.local_kind;
    if (kind < 0 || kind >= NOBJ_KINDS) return 0;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
        if (r->name[0] != '_') continue;
        items->push_back(r->name + 1);
        ++n;
    }
    return n;
}

int exp_list_kind(std::vector<std::string> *items, int kind) { return add_names_of_kind(items, kind, false); }

int exp_list_scalars(std::vector<std::string> *items, bool strings)
{
    int n = 0;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_SCALAR]; r; r = r->kind_next) {
        if ((r->attribute != 0) != strings) continue;
        items->push_back(r->name);
        ++n;
    }
    return n;
}

int exp_list_variables(std::vector<std::string> *items)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    if (!mir.nam) return 0;
    items->reserve(items->size() + mir.K);
    int n = 0;
    for (uint32_t v = 0; v < mir.K; ++v) {
        const char *name = mir.nam + (size_t)v * DSA_NAME_SLOT;
        if (std::strcmp(name, "(e)") == 0) continue;
        items->emplace_back(name);
        ++n;
    }
    return n;
}

int exp_list_chars(std::vector<std::string> *items, bool notes_only)
{
    int n = 0;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_CHAR]; r; r = r->kind_next) {
        const char *field = static_cast<const char *>(nobj_payload(r));
        const std::string name(field, strnlen(field, CHAR_NAME_FIELD));
        if (notes_only) {
            if (name.size() < 5 || name.size() > 8 || name.compare(0, 4, "note") != 0) continue;
            const std::string digits = name.substr(4);
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') continue;
            const int k = std::stoi(digits);
            if (k < 1 || k > 9999) continue;
        }
        items->push_back(std::string(r->name) + "[" + name + "]");
        ++n;
    }
    return n;
}

int exp_list_params(std::vector<std::string> *items)
{
    void *p = nobj_find("params", NOBJ_SMACRO, nullptr);
    std::string text;
    if (!scratch_copy(payload_text(p), &text)) return -9710;
    int n = 0;
    for (std::string &w : words_of(text)) {
        items->push_back(std::move(w));
        ++n;
    }
    return n;
}

int exp_list_parnames(std::vector<std::string> *items)
{
    void *p = nobj_find("parnames", NOBJ_EMACRO, nullptr);
    std::string text;
    if (!scratch_copy(payload_text(p), &text)) return -9710;
    const std::vector<std::string> words = words_of(text);
    for (const std::string &w : words) {
        if (w.size() >= 130) return 0;
        items->push_back("{" + w + "}");
    }
    items->push_back("_loglikelihood");
    items->push_back("_logposterior");
    return (int)words.size();
}

// ---- descriptions -------------------------------------------------------------------

std::string exp_describe(int mode, int category, int row, const std::string &item)
{
    return describe(exp_tree_of_mode(mode), category, row, item, exp_bayes_flag(mode));
}
std::string exp_describe_matrix(int category, int row, const std::string &item)
{
    return describe(EXP_TREE_MATRIX, category, row, item, 0);
}
std::string exp_describe_simple(int category, int row, const std::string &item)
{
    return describe(EXP_TREE_SIMPLE, category, row, item, 0);
}
std::string exp_describe_full(int category, int row, const std::string &item, int bayes)
{
    return describe(EXP_TREE_FULL, category, row, item, bayes);
}

int exp_insert_text(int mode, int category, int row, const std::string &item, std::string *out)
{
    return insert(out, exp_tree_of_mode(mode), category, row, item, exp_bayes_flag(mode));
}
int exp_insert_simple(std::string *out, int category, int row, const std::string &item)
{
    return insert(out, EXP_TREE_SIMPLE, category, row, item, 0);
}
int exp_insert_full(std::string *out, int category, int row, const std::string &item, int bayes)
{
    return insert(out, EXP_TREE_FULL, category, row, item, bayes);
}

// ---- value texts ----------------------------------------------------------------------

std::string exp_cut_utf8(const std::string &text, size_t max)
{
    if (text.size() <= max) return text;
    size_t n = max;
    // Step back over continuation bytes so that no character is split.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

std::string exp_coef_text(const std::string &name, bool standard_error)
{
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!ms) return std::string();
    int d = -1;
    {
        ms_eldesc *work = ms_desc_new();
        if (!work) return std::string();
        parse_ctx local{};
        const int rc = ms_find(&local, ms, -1, name.c_str(), 0, 1, &d, work);
        ms_desc_free(work);
        if (rc != 0 || d < 0) return std::string();
    }
    const int32_t saved_class = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    double x = missing_double(0);
    matrix_handle h;
    if (!standard_error) {
        if (mat_lookup("_b", &h) && h.cols > 0 && (int64_t)d < (int64_t)h.rows * h.cols)
            x = mat_el(&h, d / h.cols, d % h.cols);
    } else if (mat_lookup("VCE", &h) && d < h.rows && d < h.cols) {
        const double v = mat_el(&h, d, d);
        x = v < 0 || double_is_missing(v) ? missing_double(0) : std::sqrt(v);
        // Results whose stored variance is unscaled: e(V) is the stored
        // matrix times the residual variance, and so is every standard error.
        const int eclass = _check_eclass();
        double s2;
        if (!double_is_missing(x) && (eclass == 1 || eclass == 2 || eclass == 10) && reg_residual_variance(&s2) &&
            !double_is_missing(s2))
            x = s2 < 0 ? missing_double(0) : x * std::sqrt(s2);
    }
    matst.matrix_class = saved_class;
    return format_g10(x);
}

namespace {
// A stored result's text (room for 49 bytes; "..." when it fills them);
// empty when the lookup found nothing.
std::string found_text(int type)
{
    if (type == RESULT_NONE) return std::string();
    char buf[50] = {};
    result_found_text(buf, sizeof buf);
    return shown_value(buf, 49);
}
}  // namespace

std::string exp_eresult_text(const std::string &name, bool macro)
{
    std::string s = found_text(eret_lookup(name.c_str())) + "\r\n";
    char cmd[50] = {};
    if (eret_lookup("cmd") != RESULT_NONE) result_found_text(cmd, sizeof cmd);
    if (const char *d = exp_doc_lookup(macro ? EXP_DOC_EMACROS : EXP_DOC_ESCALARS, cmd, name.c_str()))
        s += exp_cut_utf8(d, 206);
    return s;
}

std::string exp_ematrix_text(const std::string &name)
{
    const std::string cmd = exp_cut_utf8(payload_text(nobj_find("cmd", NOBJ_EMACRO, nullptr)), 49);
    if (const char *d = exp_doc_lookup(EXP_DOC_EMATRICES, cmd.c_str(), name.c_str())) return exp_cut_utf8(d, 255);
    return std::string();
}

std::string exp_rresult_text(const std::string &name) { return found_text(ret_lookup(name.c_str())) + "\r\n"; }

std::string exp_creturn_text(const std::string &name)
{
    const char *text = nullptr;
    double x = 0;
    if (creturn_value(name.c_str(), &text, &x) == CRETURN_NONE) return std::string();
    char buf[50] = {};
    creturn_value_text(name.c_str(), buf, sizeof buf);
    return std::string(buf) + "\r\n";
}

std::string exp_scalar_text(const std::string &name)
{
    int32_t attr = 0;
    if (!nobj_find(name.c_str(), NOBJ_SCALAR, &attr)) return std::string();
    if (attr == 0) {
        double x = 0;
        if (scalar_get_num(name.c_str(), &x, false) != 0) return std::string();
        return format_g10(x);
    }
    std::vector<char> buf(2046, '\0');
    if (scalar_text(buf.data(), name.c_str()) != 0) return std::string();
    return shown_value(exp_cut_utf8(buf.data(), 255), 251);
}

std::string exp_char_text(const std::string &item)
{
    const size_t open = item.find('['), close = item.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    const std::string owner = item.substr(0, open), name = item.substr(open + 1, close - open - 1);
    int length = 0;
    const char *t = char_get(owner.c_str(), name.c_str(), &length);
    if (!t) return std::string();
    return shown_value(std::string(t, (size_t)(length > 0 ? length : 0)), 251);
}

std::string exp_macro_text(const std::string &stored_name)
{
    const char *v = mac_value(stored_name.c_str());
    return v ? shown_value(v, 251) : std::string();
}
