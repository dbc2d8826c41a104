// The group layout of the conditional logit commands and the set-up that
// builds it. The estimation sample is sorted by group and, within a group,
// by outcome (the members with outcome 0 first), and numbered by position;
// each group occupies consecutive positions. The set-up walks the sorted
// sample once: it drops the groups whose outcome does not vary (they carry
// no information), checks that a weight is constant within every group,
// forms the log likelihood at zero coefficients (-sum w ln C(n, k)), notes
// whether some group has several positive outcomes, and for the fit finds
// the covariates and the offset that never vary within a kept group.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/frame/est_frame.h"

// One kept group: its first position (0-based), members, positive
// outcomes and weight (1 without weights).
struct clogit_group_rec {
    int64_t first;
    int64_t n;
    int64_t k;
    double weight;
};

struct clogit_layout {
    est_obs_list obs;                      // observation number at each position
    std::vector<clogit_group_rec> groups;  // kept groups in position order
    int64_t N = 0;                         // kept positions
    int64_t max_n = 0, max_k = 0;          // the largest group and number of positives
    double sum_w = 0;                      // frequency weights of the kept groups
    double ll0 = 0;                        // log likelihood at zero coefficients, no offset
    bool multi = false;                    // some group (dropped ones too) has several positives
};

struct clogit_setup {
    int32_t group_var = 0;
    int32_t y_var = 0;
    int32_t weight_var = 0;     // 0 without weights
    bool fweights = false;
    bool stable = false;        // members of equal outcome keep the data order
    bool sorted = false;        // the caller promises the sample's order: no sort
    bool warn = true;           // print the notes
    // The fit's extras: the sample marker "(e)" is cleared in dropped
    // groups, and the covariates (variable numbers) and the offset that
    // never vary within a kept group are reported in varies (one flag per
    // covariate) and offset_varies.
    bool fit = false;
    int32_t marker_var = 0;
    std::vector<int32_t> covars;
    int32_t offset_var = 0;
    std::vector<uint8_t> varies;
    bool offset_varies = false;
};

// Sorts the sample (the observations of the in range of the global syntax
// context whose mode-3 marker is non-zero) and walks it. 0; -1 after
// "insufficient observations" or "outcome does not vary in any group"
// (both printed); 1 (Break); 407; 909; or a temporary's creation code.
int clogit_setup_groups(clogit_setup *in, clogit_layout *out);
