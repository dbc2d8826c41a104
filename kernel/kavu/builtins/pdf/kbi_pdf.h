// The frame shared by the _pdf_*() built-ins: arguments read in order, the
// first fault kept as the Kavu error of the call (3102 not a value, 3204
// not 1 x 1, 3253 not real, 3254 not a string), numbers handed back as a
// real scalar. Handles, ids, rows and counts are real scalars truncated
// toward zero; a missing or out-of-range value becomes -2147483648, which
// every range check refuses.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"

struct kbi_pdf_args {
    int32_t n;
    int rc = 0;
    explicit kbi_pdf_args(int32_t count) : n(count) {}
    bool has(int32_t k) const { return k <= n; }
    // A real scalar (a 1 x 1 numeric view is read through the view).
    double real(int32_t k);
    int32_t integer(int32_t k);
    // A string scalar (a string view reads its dataset text).
    std::string text(int32_t k);
    // A matrix argument: a value, and its size within 2,147,483,646.
    KavuValue *matrix(int32_t k);
};

int32_t kbi_pdf_trunc(double x);
// Names the running built-in and stops a call made while an error is
// pending: false when the handler must return at once.
bool kbi_pdf_enter(const char *name);
// The success exit: the arguments released and x pushed.
void kbi_pdf_return(int32_t n, double x);
// The success exit of the fills: the row (id, rows, columns).
void kbi_pdf_return_row(int32_t n, double a, double b, double c);
// Whether a word equals one of a list without regard to case: its index,
// or -1.
int kbi_pdf_word(const std::string &w, std::initializer_list<const char *> words);
