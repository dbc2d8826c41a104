// Design-based variance kernels: the meat M of the linearized variance for
// one stage of primary sampling units (PSUs, or clusters) within optional
// strata, with a finite-population correction per stratum, a
// subpopulation, the minus() adjustment and strata holding a single PSU;
// and the small routines that the robust engine (rvce.h) and the survey
// estimates (_svy) share.
//
// The kernels walk rows 1..n_obs of the engine's index, sorted by stratum
// and then PSU (a stratum or PSU is a run of equal values), and end by
// handing M to rvce_post. M is k x k with row stride matsize: the design
// meat in its lower triangle, with vsrs the off-diagonal SRS sums in its
// strict upper triangle.
#pragma once
#include <cstdint>

struct rvce_design;
struct Dsablob;
struct gso_header;

// ---- shared routines --------------------------------------------------------------------

// M[i][j] *= x for j <= i < k.
void symlower_scale(int k, double *M, double x);
// The fpc at obs against the running value (-1: none yet): "fpc must be
// >= 0" or "fpc for all observations within a stratum must be the same"
// and 462; 0 (1 when Break is pending).
int svy_fpc_get(double *running, int fpc_var, int64_t obs);
// The value of a grouping variable: text for str#, a strL's content, or a
// number.
struct svy_group_state {
    int var = 0;
    bool is_str = false, is_strl = false;
    char text[2048] = "";
    Dsablob *cell = nullptr;
    gso_header *bytes = nullptr;
    double num = 0;
};
// With -obs loads the state from obs; with obs compares the value at obs
// with it: true when equal, else the state takes the new value and false.
bool svy_group_value(int var, int64_t obs, svy_group_state *st);
// Releases what the state holds (nothing is left referenced).
void svy_group_release(svy_group_state *st);
// True for variable 0; a str# with text, a strL with content (strings
// allowed), or a number below the missing values.
bool svy_value_present(int var, int64_t obs, bool allow_strings);
// t = a*t - z in place, then M[i][j] += b*t_i*t_j for j <= i.
void svy_dev_accum(int k, double *t, const double *z, double *M, double a, double b);
// M[i][j] += x*z_i*z_j for j <= i.
void svy_outer_accum(int k, const double *z, double *M, double x);
// z *= x in place, then M[i][j] += v*z_i*z_j (v times x squared of the
// original).
void svy_outer_accum_scaled(int k, double *z, double *M, double x, double v);
// The same for n vectors (rows of k entries, row stride k) with factors x,
// added in row order: each element gets the terms x_r z_ri z_rj one after
// another, as n calls of svy_outer_accum give them.
void svy_outer_accum_rows(int k, const double *rows, const double *x, int n, double *M);
// The SRS accumulation: d_i += w*s_i^2 and M[j][i] += w*s_i*s_j for j < i
// (the strict upper triangle).
void vce_outer_accum(int k, const double *s, double *d, double *M, double w);
// total += w*s.
void svy_total_add(int k, double *total, const double *s, double w);
// The single-unit message ("[stratum with ]only one <unit> detected"),
// 460.
int svy_single_unit(bool stratum_words, const char *unit);
// "fpc must be <= 1 if a rate, or >= no. sampled PSUs per stratum if PSU
// totals"; 462.
int svy_fpc_total_small();
// The fpc factor of a stratum with n units: the previous kind of fpc
// (0 none yet, 1 rate, 2 total) is checked and updated. 0 or 462.
int svy_fpc_factor(double F, double n, int *kind, double *factor);

// ---- the kernels of the robust engine ------------------------------------------------------

// PSUs without strata; strata and PSUs; strata without PSUs (every
// observation its own unit). Each ends with rvce_post.
int svy_psu_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2);
int svy_strata_psu_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2);
int svy_strata_obs_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2);
