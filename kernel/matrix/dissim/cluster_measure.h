// The dissimilarity measure parser shared by cluster analysis and matrix
// dissimilarity: the measure option among the options of the running
// command turned into a measure code, the Minkowski argument and the
// continuous flag.
//
// Measure codes: 1 Kulczynski, 2 Anderberg, 3 Hamann, 4 matching, 5 Jaccard,
// 6 Russell, 7 Dice, 8 antiDice, 9 Rogers, 10 Sneath, 11 Ochiai, 12 Yule,
// 13 Gower2, 14 Pearson (the binary similarities), 15 correlation,
// 16 angular (similarities), 17 L(#), 18 Lpower(#), 19 L1, 20 L2,
// 21 L2squared, 22 Linfinity, 23 Canberra, 24 Gower.
#pragma once
#include <cstdint>

enum cluster_measure_code : int32_t {
    MEASURE_KULCZYNSKI = 1,
    MEASURE_ANDERBERG = 2,
    MEASURE_HAMANN = 3,
    MEASURE_MATCHING = 4,
    MEASURE_JACCARD = 5,
    MEASURE_RUSSELL = 6,
    MEASURE_DICE = 7,
    MEASURE_ANTIDICE = 8,
    MEASURE_ROGERS = 9,
    MEASURE_SNEATH = 10,
    MEASURE_OCHIAI = 11,
    MEASURE_YULE = 12,
    MEASURE_GOWER2 = 13,
    MEASURE_PEARSON = 14,
    MEASURE_CORRELATION = 15,
    MEASURE_ANGULAR = 16,
    MEASURE_MINKOWSKI = 17,
    MEASURE_LPOWER = 18,
    MEASURE_L1 = 19,
    MEASURE_L2 = 20,
    MEASURE_L2SQUARED = 21,
    MEASURE_LINFINITY = 22,
    MEASURE_CANBERRA = 23,
    MEASURE_GOWER = 24,
};

// Reads the measure from the options of the global syntax context (call it
// after syntax_parse): words case-insensitively by minimum abbreviation,
// L(#) and Lpower(#) with exactly one number. The words taken are marked
// used. required: no measure is an error (198); otherwise the default is L2.
// check_vars: the similarity measures and Gower refuse a varlist of fewer
// than two variables with their own message (198). continuous is 0 for
// codes 1 to 16 and 1 otherwise; arg is the number of L() or Lpower(), 0.0
// when neither was given. Two measures, or L() and Lpower() with a number
// not above 0 ("invalid L() option"), give 198. 0, a code after its
// message, or the Break code of the final poll.
int cluster_measure_parse(int32_t *code, double *arg, bool required, bool check_vars, uint8_t *continuous);
