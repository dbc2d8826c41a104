// The parallel-size thresholds: the table, its names and its defaults.
#include "kernel/interp/core/settings_parallel.h"

#include <cstdint>
#include <cstring>

// The live values: a write through a pointer from par_threshold_find lands here, while
// par_defaults keeps its own copy.
parallel_thresholds par_thresholds;

// Makes the text name and the member pointer from one token, so renaming a field also renames what
// lookups accept.
#define PAR_ROW(n) {#n, &parallel_thresholds::n}
// Rows must match PAR_THRESHOLD_COUNT: an extra one does not compile, but a missing one leaves a
// null name that find_row would pass to strcmp.
const par_threshold_name par_threshold_names[PAR_THRESHOLD_COUNT] = {
    PAR_ROW(MIN_ML), PAR_ROW(MIN_BRAW_FVAR), PAR_ROW(MIN_SETFA), PAR_ROW(MIN_SUMM),
    PAR_ROW(MIN_RECIPE), PAR_ROW(MIN_REPLACE), PAR_ROW(MIN_GEN), PAR_ROW(MIN_GSEM),
    PAR_ROW(MIN_MOPT), PAR_ROW(MIN_KAVUOP), PAR_ROW(MIN_SVY), PAR_ROW(MIN_OPT_NEGATE),
    PAR_ROW(MIN_XTADAP), PAR_ROW(MIN_XTML), PAR_ROW(MIN_TOBIT), PAR_ROW(MIN_UMATMULT),
    PAR_ROW(MIN_SORT_HIGHTHREADS), PAR_ROW(MIN_KRASSERT), PAR_ROW(MIN_REG2IV), PAR_ROW(MIN_SORT),
    PAR_ROW(MIN_QUANT1b), PAR_ROW(MIN_REG2), PAR_ROW(MIN_PREDICT), PAR_ROW(MIN_PROBIT),
    PAR_ROW(MIN_MLOGIT), PAR_ROW(MIN_ORDPL), PAR_ROW(MIN_MATSCORE), PAR_ROW(MIN_MLGRP),
    PAR_ROW(MIN_BIMPROBIT), PAR_ROW(MIN_MATRIN2), PAR_ROW(MIN_DCOL), PAR_ROW(MIN_OPMULT),
    PAR_ROW(MIN_COL), PAR_ROW(MIN_DCROSS), PAR_ROW(MIN_CROSS_CUT), PAR_ROW(MIN_CROSS),
    PAR_ROW(MIN_MANOVA), PAR_ROW(MIN_MARK), PAR_ROW(MIN_MANOEXTRABLD), PAR_ROW(MIN_MANOHYPO),
    PAR_ROW(MIN_LINK), PAR_ROW(MIN_LOWESS), PAR_ROW(MIN_KDE), PAR_ROW(MIN_KMEANS),
    PAR_ROW(MIN_GLLAMM), PAR_ROW(MIN_ANOHYPO), PAR_ROW(MIN_ANOTAB), PAR_ROW(MIN_ANOVA),
    PAR_ROW(MIN_BRAW_VAR), PAR_ROW(MIN_BRAW_OBS), PAR_ROW(MIN_BY), PAR_ROW(MIN_CLOGIT),
    PAR_ROW(MIN_COMPMEAS), PAR_ROW(MIN_COUNT),
};
#undef PAR_ROW

namespace {

// The start-up values, the source of what `set vx <name>` restores.
const parallel_thresholds par_defaults{};

const par_threshold_name *find_row(const char *name)
{
    for (const par_threshold_name &row : par_threshold_names)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

}  // namespace

// The row holds a member pointer, not an address, so the same row serves both the live table and
// the defaults.
int64_t *par_threshold_find(const char *name)
{
    const par_threshold_name *row = find_row(name);
    return row ? &(par_thresholds.*(row->field)) : nullptr;
}

// Unaffected by tuning: with MIN_COL set to 40, this still returns 5. No default is below 1, so -1
// cannot be mistaken for one.
int64_t par_threshold_default(const char *name)
{
    const par_threshold_name *row = find_row(name);
    return row ? par_defaults.*(row->field) : -1;
}
