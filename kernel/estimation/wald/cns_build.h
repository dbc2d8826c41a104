// Constraint matrices [R | r]: linear hypotheses and constraints on the
// coefficients of the current estimation results, one row per restriction
// sum_j R[i][j] b[j] = r[i], the columns of R in e(b) order and the last
// column the constant r. A request turns a hypothesis text (a term list, a
// bracketed equation form, nothing, or an equation between two linear
// expressions) into rows, appends them to the matrix of its name ("Rr"
// for tests, "Cns" for constraints) in the current matrix class, and then
// shows the rows as numbered equations or turns them into r() texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct anova10_view;
struct anova_model;
struct manova_model;
struct compiled_expr;
struct ms_stripe;

struct cns_request {
    const char *name = "Cns";           // the matrix built or extended
    uint32_t n_stripe = 0;              // elements of "colnames" (coefficients per equation for
                                        // version-10 manova; columns of e(b) for class 4)
    int32_t k = 0;                      // coefficients: the matrix has k + 1 columns
    const ms_stripe *colnames = nullptr;
    // The stored model objects "anova", "yanova", "manova" and "zmanova"
    // when the results are of that kind.
    const void *anova10 = nullptr;
    const void *anova = nullptr;
    const void *manova10 = nullptr;
    const void *manova = nullptr;
    int32_t eclass = 0;                 // _check_eclass of the results
    uint32_t hyp_kind = 7;              // hypothesis_kind of the hypothesis text
    uint8_t accumulate = 1;             // append below the rows of an existing matrix
    uint8_t process = 0;                // show (or turn into texts) the finished rows
    uint8_t common = 0;                 // two-equation form: the coefficients in common only
    uint8_t constant = 0;               // whole-equation forms include "_cons"
    uint8_t blank_line = 0;             // the display starts with an empty line
    uint8_t anova_names = 0;            // label anova columns by the model's terms
    const char *varnames = nullptr;     // names in 129-byte slots for equations; null: the dataset's
    uint32_t n_varnames = 0;
};

// The models cns_display loaded for its labels; constraint_apply frees them.
struct cns_models {
    anova10_view *anova10 = nullptr;
    anova_model *anova = nullptr;
    anova10_view *manova10 = nullptr;
    manova_model *manova = nullptr;
};

// Builds the rows of the request's hypothesis text (read from the command
// line) and, with process set, shows them (text_buffer null) or turns
// them into r(cns1) .. r(cnsN) and r(k). show_all 0 skips the automatic
// constraints counted in e(k_autoCns). 0 or a code.
int cns_make(cns_request *req, char *text_buffer, int show_all);
int cns_build_rows(cns_request *req, double *work, char *text_buffer, int show_all);
// Appends one prepared row of k + 1 values and, with process set, shows
// every row.
int cns_row_append(const double *row, cns_request *req, int show_all);
int constraint_apply(const double *work, int nrows, cns_request *req, char *text_buffer, int show_all);
int cns_display(const double *work, int nrows, cns_request *req, char *text_buffer, int show_all,
                cns_models *models);
// One number of a displayed row: a blank, the number ("%18.0g" in text
// mode, "%9.0g" on the screen) and "*" unless no_star.
void cns_put_number(std::string *out, double v, bool no_star, bool text_mode);

// The names through which the names of an equation are resolved: the
// distinct names of the coefficient stripe in 129-byte slots, then "_cons"
// when the stripe has a constant. 0 or 950.
int cns_name_table(const ms_stripe *stripe, std::vector<char> *names, uint32_t *count);

// Rows from an equation between two linear expressions compiled in
// linear-test mode: the left side minus the right side, appended and shown
// by cns_row_append.
int test_build_equality(cns_request *req, compiled_expr *left, compiled_expr *right);
// The symbolic evaluation of one side into row (k + 1 values); side 0
// adds the weights and subtracts the constant, side 1 the reverse.
int linear_form_eval(double *row, const compiled_expr *program, const cns_request *req, int side, double *stack);
// The column of a regressor (with an operator text: "%s.%s") in the
// coefficient stripe; -1 after "regressor NAME not found".
int regressor_column(const char *name, const char *op, const ms_stripe *stripe, uint32_t n_stripe);
