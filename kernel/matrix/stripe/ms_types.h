// The records of matrix stripes, the row and column labels of every matrix.
//
// A stripe is a named object whose name is its matrix's name and whose kind
// is a stripe kind (ms_object.h); its payload is an ms_stripe. Every other
// record of the stripe (the slot array, equations, prefixes, names, terms
// and their kind records, elements) is a named object of the stripe's
// annex kind under the same name, so the whole stripe is found, renamed,
// moved and deleted through the store by name and kind.
//
// A parsed element (ms_eldesc) holds one element by value, as the grammar
// reads it and the text writers write it; the stripe shares one term record
// among all elements that use the same term.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/fv/fvop.h"   // the contrast codings FVC_*

// Fixed fields of the records; a longer text is cut where it is copied.
constexpr int MS_EQ_MAX = 1337;        // equation name
constexpr int MS_EQPREFIX_MAX = 309;   // equation prefix text
constexpr int MS_OP_MAX = 19;          // operator prefix
constexpr int MS_NAME_MAX = 128;       // name of a variable, level variable or label
constexpr int MS_FNNAME_MAX = 131;     // name of a function of a stored term
constexpr int MS_PARTS = 8;            // parts of each kind in one element

// The missing value "." of the factor-variable information: what a mean or
// sum of weights that was never computed reads.
constexpr double MS_MISSING = 0x1p1023;

enum ms_term_type : int32_t {
    MS_TT_simple = 0,
    MS_TT_error = 1,
    MS_TT_factor = 2,
    MS_TT_latent = 3,
    MS_TT_function = 4,
    MS_TT_interaction = 5,
    MS_TT_product = 6,
};

enum ms_part_type : int32_t {
    MS_ST_variable = 0,
    MS_ST_factor = 1,
    MS_ST_latent = 2,
};

enum ms_function_type : int32_t {
    MS_FT_id = 0,
    MS_FT_mean = 1,
    MS_FT_var = 2,
    MS_FT_cov = 3,
    MS_FT_corr = 4,
    MS_FT_sd = 5,
    MS_FT_other = 6,
};


// ---- parsed elements -----------------------------------------------------------

// One variable, factor or latent part.
struct ms_part {
    int32_t type;                       // MS_ST_*
    char op[MS_OP_MAX + 1];             // time-series prefix, canonical, without its period
    char name[MS_FNNAME_MAX + 1];       // the parser stores at most 128 bytes
    int32_t nidvars;                    // level variables of a latent part
    char idname[MS_PARTS][MS_NAME_MAX + 1];
    char idop[MS_PARTS];                // '>' or '#' after each level variable, 0 after the last
    int32_t iddepth[MS_PARTS];          // '>' separators before each level variable
    int32_t level;                      // factor level value
    uint8_t base;                       // 1 "b"; the writer also knows 2 for "bn"
    uint8_t basenone;                   // written with "bn"
    int32_t coding;                     // FVC_*
    int32_t versus;                     // -1 when none
    uint8_t omit;
    uint8_t has_e;                      // written "e.name"
};

// One function part such as cov(x1,e.y).
struct ms_func_part {
    int32_t type;                       // MS_FT_*
    char name[MS_NAME_MAX + 1];         // MS_FT_other only
    int32_t nargs;                      // argument parts
    int32_t argtype[MS_PARTS];          // MS_ST_* of each argument part
    int32_t argpos[MS_PARTS];           // its index within the array of its kind
    char argsep[MS_PARTS];              // before part i >= 1: ',' new argument, '#' same argument
    int32_t nfacs, nvars, nLvars;
    ms_part facs[MS_PARTS];
    ms_part vars[MS_PARTS];
    ms_part Lvars[MS_PARTS];
    uint8_t omit;
};

// One parsed element. About 270 KB: always taken from the heap
// (ms_desc_new). The first three fields have the layout of ms_equation.
struct ms_eldesc {
    char eq[MS_EQ_MAX + 1];             // "" for no equation ("_" is stored empty)
    char eqprefix[MS_EQPREFIX_MAX + 1];
    double eqvalue;                     // "." unless set
    int32_t type;                       // MS_TT_*
    int32_t nfacs, nvars, nLvars, nfuncs;
    ms_part facs[MS_PARTS];
    ms_part vars[MS_PARTS];
    ms_part Lvars[MS_PARTS];
    ms_func_part funcs[MS_PARTS];
    uint8_t atbar[MS_PARTS];            // '@' or '|' joining factor part i to i + 1, else 0
    uint8_t has_atbar;
    uint8_t varfirst;
    uint8_t omit;
    uint8_t freeparm;
};

// ---- stored stripes ------------------------------------------------------------

struct ms_term;

struct ms_equation {
    char eq[MS_EQ_MAX + 1];
    char eqprefix[MS_EQPREFIX_MAX + 1];
    double eqvalue;
    int32_t nel;
};

struct ms_element {
    ms_equation *eq;      // null after ms_clear_equations
    ms_term *term;
    int32_t level;        // factor: index into the level list; interaction: combination
    uint8_t omit;
    uint8_t freeparm;
};

struct ms_term {
    int32_t type;         // MS_TT_*; interactions and products are both stored as 5
    int32_t nel;          // elements that use the term (error terms keep none)
    int32_t nel_fp;       // free-parameter elements among them
    void *rec;            // the kind record below
};

// MS_TT_simple and MS_TT_error.
struct ms_sterm {
    char *op;             // the prefix text in h_op, null when none
    char *name;           // the text in h_name
    double mean;
};

struct ms_fterm {
    char *op;
    char *name;
    int32_t nlevels;
    int32_t *level;       // level values; capacity = the array object's attribute
    int32_t *versus;      // per level the level contrasted with, -1 when none
    int32_t base;         // value of the base level, -1 when none
    uint8_t basenone;
    double *mean;
    double *sumw;
    int32_t coding;
};

struct ms_lterm {
    uint8_t has_e;
    char *op;
    char *name;
    char *idname[MS_PARTS];
    char idop[MS_PARTS];
    int32_t id[MS_PARTS];
    int32_t nidvars;
};

struct ms_fnterm {
    int32_t type;                         // MS_FT_*
    char name[MS_FNNAME_MAX + 1];
    int32_t nargs;
    int32_t argtype[MS_PARTS];
    int32_t argpos[MS_PARTS];
    char argsep[MS_PARTS];
    int32_t nfacs, nvars, nLvars;
    ms_fterm *factor[MS_PARTS];
    ms_sterm *var[MS_PARTS];              // sterm or eterm records
    ms_lterm *Lvar[MS_PARTS];
    int32_t faclevel[MS_PARTS];
    uint8_t var_is_eterm[MS_PARTS];
};

struct ms_iterm {
    int32_t nfacs, nvars, nLvars, nfuncs;
    ms_fterm **factor;
    ms_sterm **var;
    ms_lterm **Lvar;
    ms_fnterm **fnterm;
    uint8_t *atbar;
    uint8_t has_atbar;
    int32_t ncombos;
    int32_t *levels;      // combination c, factor k at c * nfacs + k: the level index
    uint8_t *implied;
    double *mean;
    double *sumw;
    uint8_t *var_is_eterm;
    uint8_t product;
    uint8_t varfirst;
    uint8_t implied_any;
    uint8_t implied_ready;
};

// Row j of the slot array; the columns fill independently.
struct ms_slot {
    ms_equation *h_eq;
    char *h_op;           // prefix text, at most 19 bytes
    char *h_name;         // name text, at most 128 bytes
    ms_term *h_term;
    uint8_t slash;        // element j is followed by "/"
    ms_element *h_el;
};

struct ms_stripe {
    int32_t fvstate;      // 0 new; 1 resolved; 2 information applied
    uint32_t annex_kind;
    int32_t n;            // capacity, fixed at creation
    int32_t neq;          // runs of equal equation names
    int32_t neq_fp;       // each free-parameter element one equation
    int32_t nops;
    int32_t nnames;
    int32_t nterms;
    uint8_t has_slash;
    int32_t nomit;
    int32_t nfterms;
    int32_t nLterms;
    int32_t niterms;
    int32_t nfnterms;
    uint32_t nfreeparms;
    int32_t nel;
    int32_t nslots;
    ms_slot *heap;
    uint64_t nobs;
    double sumw;
};
