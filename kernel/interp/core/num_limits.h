// The numeric limits set once at start-up (missing values, the largest
// and smallest doubles and floats), and what start-up keeps of the
// environment.
#pragma once
#include <string>

struct num_limits_state {
    double float_missing = 0, missing = 0, missing_z = 0, two_333 = 0, max_double = 0;
    double neg_max_double = 0, most_negative = 0, min_normal = 0, epsilon = 0, above_min = 0;
    double max_float = 0, neg_max_float = 0, float_epsilon = 0, two_pi = 0, ln_two_pi = 0;
    float float_missing_f = 0;
    std::string env_path, env_profile, kavulib;
};

extern num_limits_state num_limits;
