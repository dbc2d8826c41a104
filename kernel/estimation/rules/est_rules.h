// The set-up step the kernel estimators share after marking their sample
// and before fitting: the matsize check, clearing the previous results,
// the perfect-prediction checks of binary models (covariates that predict
// the outcome perfectly leave the model with the observations they
// decide), the collinearity check (covariates collinear with earlier
// columns are omitted), the means of the design columns and a
// least-squares starting vector. Every decision is a rule, kept in the
// kind-5 object "rules" with the covariate names in the stripe
// "rules_stripe", and announced by a note. est_rules_to_matrix
// (est_post_helpers.h) makes e(rules) or r(rules) of them.
#pragma once
#include <cstdint>

struct mlk_context;
struct touse_run_sink;

// One rule: the covariate value it is about (0 for collinearity), the
// observations it set aside, its kind and its outcome flag.
struct rule_record {
    double value;
    int64_t count;
    uint8_t kind;
    uint8_t outcome;
};
static_assert(sizeof(rule_record) == 24, "the rules record has 24-byte rows");

// Rule kinds.
enum : uint8_t {
    RULE_NE = 1,          // covariate != value predicts one outcome
    RULE_GT = 2,          // outcome = covariate > value except the == subsample
    RULE_LT = 3,          // outcome = covariate < value except the == subsample
    RULE_COLLINEAR = 4,   // collinear with earlier columns
    RULE_EMPTY_LEVEL = 7, // a factor level without observations
};

// Model kinds the checks know: 3 probit, 4 logit (21 and 22 are their
// aliases), 15 quantile regression.
enum : int32_t { MODEL_PROBIT = 3, MODEL_LOGIT = 4, MODEL_QREG = 15 };

// The values the set-up leaves in the fit context's est_values.
enum : int {
    EST_DEP_MEAN = 0,   // mean of the dependent variable (or outcome)
    EST_DEP_SD = 1,     // its standard deviation, "." when not real
    EST_DEP_SUM = 2,    // its sum (the positive outcomes of a binary model)
    EST_DEP_REST = 3,   // N minus that sum
};

// Runs the set-up over the global syntax context's varlist (dependent
// variable first) and its sample (touse's mode-3 marker and "(e)"). post:
// the estimator will post (e() is cleared, the rules are kept, "colnames",
// "_b" and "mns" are made); order: design columns (from 0, over the
// covariates and then the constant) swept first, ended by -1, or null;
// blank_line: a newline first under by or with the log on. 0, a positive
// code, or -2 after a message (no observations, an outcome that does not
// vary, complete separation).
int est_check_rules(uint8_t post, mlk_context *ctx, const int32_t *order, uint8_t blank_line);

// The rule's note, as the checks print it.
int est_report_dropped(const rule_record &rule, const char *name);

// Appends a rule and its covariate's name; 9522 when matsize rules are
// already held, 950 without the objects.
int est_rule_append(const rule_record &rule, const char *name);

// The first look for perfect predictors of a binary model (probit, logit)
// taken while its sample is marked: a taker for touse_mark_sink that
// gathers the counts and extremes of every covariate by outcome from the
// runs the marker hands over, on the marker's threads, so that the check
// does not read the data again. Null when ctx's model is not binary or its
// list gives design columns. est_check_rules reads what was gathered when
// the marking handed over every observation and the varlist, the in range
// and the marker are those the marking saw; else it scans the sample
// itself. est_rules_premark_end lets the taker go.
touse_run_sink *est_rules_premark_begin(const mlk_context *ctx);
void est_rules_premark_end();
