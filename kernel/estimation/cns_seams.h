// What the constraint subcommands of the matrix command need from the
// constraint engine, which is not in the kernel yet: the request record it
// reads, the row builder and display, the classification of a constraint
// text and the row of one equation. Each answers as the engine does when it
// has nothing to build or show.
#pragma once
#include <cstdint>

struct compiled_expr;
struct ms_stripe;

// One request to build constraint rows [R | r] in e(b) order.
struct cns_request {
    const char *name = "Cns";           // the matrix built
    int32_t n_stripe = 0;               // elements of the coefficient stripe
    int32_t k = 0;                      // coefficients
    const ms_stripe *colnames = nullptr;
    const void *model[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t eclass = 0;
    int32_t spec_kind = 7;              // 7: empty specification
    uint8_t accumulate = 1;
    uint8_t process = 0;
    uint8_t common = 0;
    uint8_t constant = 0;
    uint8_t blank_line = 0;
    uint8_t anova_names = 0;
    const char *const *varnames = nullptr;
};

// Builds (and with process set, shows) the rows of the request; with a
// text buffer the rows become r() macros and r(k). The engine is absent:
// nothing is built or shown, 0.
int cns_make(cns_request *req, char *text_buffer, int show_all);
// The kind of a constraint text: 0 not a constraint, 1 an equation, 2 to 6
// term lists and bracketed forms, 7 empty. Without the engine's grammar no
// text is recognised: 0.
int test_spec_kind(const char *text);
// Appends the row of the equation left = right to the request's matrix.
// Without the engine nothing is appended: 0.
int test_build_equality(cns_request *req, compiled_expr *left, compiled_expr *right);
