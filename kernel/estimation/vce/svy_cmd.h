// _svy varlist [if] [in] [weight] [, strata(varname) psu(varname)
//     fpc(varname) by(varname) novariance jknife nby(#) type(text) b(name)
//     variance(name) vsrs(name|*) obs(name) npop(name) srssubpop]
//
// Survey means, totals and ratios of the varlist (its "/" groups take
// their kinds from type()) in nby() subpopulations, with the linearized
// variance of a stratified single-stage design (or a jackknife variance)
// and on request the variance under simple random sampling, stored in the
// global matrices the options name; the counts in r().
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct syntax_ctx;

// The work record of one run.
struct svy_work {
    syntax_ctx *ctx = nullptr;
    int index_var = 0, weight_var = 0;
    int strata = 0, psu = 0, fpc = 0, by = 0;
    bool novariance = false, jknife = false, vsrs = false, srssubpop = false;
    uint8_t wkind = 0;
    int k = 0;                       // S x variables
    int64_t N = 0, N_strata = 0, N_psu = 0;
    int S = 1;
    int64_t N_sub = 0;
    double N_subpop = 0, N_pop = 0;
    int mean_first = 0, mean_last = -1, total_first = 0, total_last = -1, ratio_first = 0, ratio_last = -1;
    double estimate = 0, Var = 0, Var_srs = 0;
    bool have_estimate = false;
    int errcode = 0;
    std::string b_name, v_name, vsrs_name, obs_name, npop_name;
    std::vector<int> vars;           // the varlist
    // work areas
    double *M = nullptr;             // k x k, row stride matsize
    std::vector<double> T, lin, st, unit, srs_d, srs_v, n_s, W_s;
};

// The passes of the variance (svy_variance.cpp); each ends with
// svy_post_results.
int svy_var_strata(svy_work *w);
int svy_var_psu(svy_work *w);
int svy_var_obs(svy_work *w);
int svy_var_jknife(svy_work *w);
int svy_count_design(svy_work *w);
int svy_post_results(svy_work *w);
// The linearized values of sample observation obs into out (k entries);
// with srs also its SRS deviation vector into w->srs_v.
void svy_lin_add(svy_work *w, int64_t obs, double *out, bool srs);
// The sample total of the linearized values: T for totals, 0 elsewhere.
void svy_lin_total(const svy_work *w, double *out);
bool svy_has_totals(const svy_work *w);
int64_t svy_row_obs(const svy_work *w, int64_t r);
