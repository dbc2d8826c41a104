// The parallel-size thresholds: the named minimum problem sizes below
// which each parallel kernel stays serial, kept in one table so that they
// can be tuned at run time (the hidden `set vx`), and vxvarpar, the number
// of variables above which the matrix-accumulating kernels divide their
// work by variables. Every start of the program begins with the defaults;
// nothing is saved.
#pragma once
#include <cstdint>

// The thresholds, in table order, at their start-up values.
struct parallel_thresholds {
    int64_t MIN_ML = 20, MIN_BRAW_FVAR = 1, MIN_SETFA = 100, MIN_SUMM = 100, MIN_RECIPE = 100,
            MIN_REPLACE = 100, MIN_GEN = 100, MIN_GSEM = 100, MIN_MOPT = 20, MIN_KAVUOP = 1000,
            MIN_SVY = 20, MIN_OPT_NEGATE = 20, MIN_XTADAP = 1, MIN_XTML = 1, MIN_TOBIT = 100,
            MIN_UMATMULT = 20, MIN_SORT_HIGHTHREADS = 200, MIN_KRASSERT = 100, MIN_REG2IV = 100,
            MIN_SORT = 100, MIN_QUANT1b = 100, MIN_REG2 = 100, MIN_PREDICT = 100, MIN_PROBIT = 100,
            MIN_MLOGIT = 100, MIN_ORDPL = 100, MIN_MATSCORE = 100, MIN_MLGRP = 1, MIN_BIMPROBIT = 10,
            MIN_MATRIN2 = 10, MIN_DCOL = 5, MIN_OPMULT = 10, MIN_COL = 5, MIN_DCROSS = 100,
            MIN_CROSS_CUT = 250, MIN_CROSS = 100, MIN_MANOVA = 5, MIN_MARK = 100,
            MIN_MANOEXTRABLD = 5, MIN_MANOHYPO = 5, MIN_LINK = 5, MIN_LOWESS = 50, MIN_KDE = 10,
            MIN_KMEANS = 50, MIN_GLLAMM = 20, MIN_ANOHYPO = 5, MIN_ANOTAB = 5, MIN_ANOVA = 5,
            MIN_BRAW_VAR = 5, MIN_BRAW_OBS = 20, MIN_BY = 100, MIN_CLOGIT = 1, MIN_COMPMEAS = 50,
            MIN_COUNT = 100;
};
extern parallel_thresholds par_thresholds;

constexpr int PAR_THRESHOLD_COUNT = 54;
constexpr int32_t VXVARPAR_DEFAULT = 300;

// One row of the name table: the name `set vx` and query use and the field.
struct par_threshold_name {
    const char *name;
    int64_t parallel_thresholds::*field;
};
// The 54 rows in table order.
extern const par_threshold_name par_threshold_names[PAR_THRESHOLD_COUNT];

// The field named exactly (case-sensitive) by name, or null.
int64_t *par_threshold_find(const char *name);
// The start-up value of the field named by name; -1 when there is none.
int64_t par_threshold_default(const char *name);

// vxvarpar, the variable count above which matrix sums are divided by
// variables with MIN_COL as the minimum share, is setv.vxvarpar
// (kernel/interp/settings/creturn_settings.h).
