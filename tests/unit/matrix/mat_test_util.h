// Test helpers for global matrices: the handle, an element, and the text of
// a stripe.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"

// The global matrix of that name (the current class becomes the global one);
// the handle of an absent matrix has no data.
inline matrix_handle test_mat_get(const char *name)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    mat_lookup(name, &h);
    return h;
}

inline double test_mat_el(const char *name, int i, int j)
{
    const matrix_handle h = test_mat_get(name);
    return mat_el(&h, i, j);
}

// The elements of the stripe (name, kind) as text, "(none)" without one.
inline std::string test_mat_names(const char *name, int kind)
{
    const ms_stripe *ms = ms_find_stripe(name, kind);
    if (!ms) return "(none)";
    char buf[2048];
    EXPECT_EQ(ms_elements_text(ms, 0, ms->nel, 3, 0, 1, 0, buf, sizeof buf), 0);
    return buf;
}
