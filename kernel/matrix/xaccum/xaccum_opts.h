// The options record of one cross-product accumulation. Every caller
// zero-fills it, sets the fields it needs and hands it to xpx_accum (the
// plain kernels) or to the cross-product engine; some fields come back
// written. The fields the plain kernels never read belong to the engine
// and are documented with it.
#pragma once
#include <cstdint>

struct xaccum_opts {
    uint8_t reuse_marker;    // the sample marker writes into the marker of this command ("(e)")
    uint8_t show_obs;        // print the "(obs=" line
    uint8_t use_formats;     // the means table formats with each variable's display format
    uint8_t show_means;      // print the means table; track each column's minimum and maximum
    uint8_t deviations;      // cross products of deviations from the weighted means
    uint8_t fv_getter;       // 1: columns read plainly (syn_value); 0: with time-series operators (syn_value_ts)
    uint8_t oldbuildraw;     // never use the cross-product engine
    uint8_t constant;        // engine: a constant column is part of the result
    int32_t split;           // engine: columns of the first block of a two-block sum
    uint8_t constant2;       // engine: the second block has a constant column
    int32_t first_col_mode;  // 1 every column from its variable; 2 column 1 is the marker's 0/1 indicator
    int32_t marker_var;      // the mode-3 marker variable (set by the dispatcher for the engine)
    uint8_t numbered_sample; // engine: the marker variable holds the sample's observation numbers
    uint8_t wgt_kind;        // weight kind (aweight 1, fweight 2, pweight 4, iweight 8), set for the engine
    int32_t wgt_var;         // the variable holding the weights, set for the engine
    uint8_t quiet_sumw;      // no "(sum of wgt is" line and no r(sum_w)
    uint8_t store_weights;   // engine: write normalised aweights back (the regressions set it)
    int32_t absorb_var;      // absorbed categorical variable; non-zero sends the work to the engine
    int32_t extra_var;       // a further variable the sample marker tests when absorb_var is 0
    int32_t cluster_var;     // engine: score path, 0 or the absorbed variable
    uint8_t score_path;      // engine: cross products weighted by a score variable
    int32_t score_var;       // engine: that score variable
    int32_t reserve_rows;    // rows of the result the caller keeps free beyond the k + 1 used
    uint8_t missing_found;   // engine out: a missing value was met in the sample
    double sum_w;            // engine out: the total of the weights in use
    int64_t k_absorb;        // engine out: the number of absorbed groups
    uint8_t score_within;    // engine: the score path centres each group at its own means (the constant kept)
};
