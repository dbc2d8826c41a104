// What the stripe builder needs from factor-variable lists, which the
// factor-variable varlist parser owns and which are not in the kernel yet:
// a list's design columns in the form the builder reads. Until lists exist
// no list has columns.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/matrix/stripe/ms_build.h"

struct fvlist;

// Fills view (its arrays kept in cols and slash) with the design columns
// of the list; 0, or 950 when memory runs out.
int fvlist_stripe_view(const fvlist *list, std::vector<ms_fvl_column> *cols, std::vector<uint8_t> *slash,
                       ms_fvl_view *view);
