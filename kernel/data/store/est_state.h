// State of the current estimation results that every estimator shares.
#pragma once
#include <cstdint>
#include <string>

struct est_globals {
    // 0 when no estimation results are current, else the code of the
    // command that produced them (ereturn post: 18, or 19 with equations).
    int32_t est_state = 0;
    // Set when the posted coefficient stripe carries factor-variable,
    // time-series or equation structure.
    uint8_t est_fv_stripe_flag = 0;
    // Set while the constraint builder has changed the results it builds
    // for; the constraint subcommands save and restore it.
    uint8_t cns_flag = 0;
    // The temporary simulation file recorded with the current results, the
    // value of c(bayesmhtmpfn); empty when none.
    std::string simfile;
};

extern est_globals est;
