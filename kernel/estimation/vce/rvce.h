// The linearized ("robust") variance engine of estimators whose
// observation-level scores are held in variables, one per equation:
// V_robust = V*M*V, with V the model-based variance and M the design-based
// meat of the score vectors. It serves the multi-equation likelihood
// estimators (vce_robust_post_ml: a sample marker, weights, clusters) and
// the _ROBUST command (strata, PSUs, finite-population corrections,
// subpopulations, the minus() adjustment and the variance under simple
// random sampling). The design kernels are in svy_design.h.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"

struct syntax_ctx;
struct fvlist;
struct ts_operator;

struct rvce_design {
    int32_t n_eq = 0;            // equations, one score variable each
    uint32_t n_xvars = 0;        // entries of xvars
    int32_t k = 0;               // order of V
    uint32_t v_class = 0;        // 5 e(V) ("VCE"), 9 a global matrix, 19 the engine's temporary
    uint32_t sample_var = 0;     // the estimator's marker, or 0: the engine marks; then the index
    int64_t n_obs = 0;
    int32_t minus = 1;           // the adjustment m/(m - minus)
    int32_t weight_var = 0;      // the weights of the sample observations, 0 none
    uint32_t strata_var = 0;
    int32_t psu_var = 0;         // also a cluster() variable
    uint32_t fpc_var = 0;
    int32_t subpop_var = 0;
    int64_t n_sub = 0;           // out: observations in the subpopulation
    uint64_t n_strata = 0;       // out
    int32_t *score_vars = nullptr;   // n_eq entries
    int32_t *eq_ranges = nullptr;    // n_eq pairs: first and last coefficient (0-based, inclusive)
    int32_t *xvars = nullptr;        // per coefficient its variable, 0 the constant
    ts_operator **xops = nullptr;    // per coefficient its time-series operator (null: none)
    // Per coefficient the value its covariate is taken from (the fit's
    // centred basis, V given in it); null: the covariates as they are.
    const double *centre = nullptr;
    fvlist *fv = nullptr;            // with use_fv, coefficient j is design column j
    uint8_t use_fv = 0;
    double m = 0;                // observations, or the sum of frequency weights
    double n_clust = 0;          // out: PSUs (clusters)
    double sum_w = 0;
    double sum_wsub = 0;
    uint8_t index_sorted = 0;
    uint8_t fatal = 1;
    uint8_t srssubpop = 0;
    uint8_t psu_word = 1;        // 1: messages say "PSU", 0: "cluster"
    uint8_t vsrs = 0;
    uint8_t zeroweight = 0;
    char v_name[129] = "";
    char vsrs_name[129] = "";
    // The command whose if, in and weights the sample marking reads, and
    // its weight kind (0 none, 1 aweight, 2 fweight, 4 pweight, 8 iweight).
    syntax_ctx *ctx = nullptr;
    uint8_t wkind = 0;
};

// The robust variance of a kernel estimator: V (k x k, row stride matsize,
// lower triangle read) is replaced by V*M*V and e(vcetype) set, with
// e(clustvar) and e(N_clust) for a cluster variable. The caller posts the
// buffer as e(V). 0 or a return code.
int vce_robust_post_ml(rvce_design *d, double *V);
// Allocates the work areas, runs the driver into the k x k buffer and
// frees them.
int rvce_run(rvce_design *d, double *result);
// The driver: the sample, the index, its sort, and the kernel of the
// design.
int rvce_driver(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2);
// Marks the sample of _ROBUST into the index. With visit, every observation
// that enters the sample is handed to it (with its weight) in order instead
// of being written into the index; a non-zero answer of visit ends the
// marking with that code.
using rvce_visit = int (*)(rvce_design *d, int64_t obs, double w, void *data);
int rvce_mark_sample(rvce_design *d, rvce_visit visit = nullptr, void *data = nullptr);
// The posting: analytic-weight scaling, the SRS variance, the sandwich
// and its storage by v_class.
int rvce_post(rvce_design *d, double *M, double *srs_diag);
// The kernels without a design: over the estimator's marker, or over the
// index.
int rvce_marker_kernel(rvce_design *d, double *M, double *s, double *srs);
int rvce_index_kernel(rvce_design *d, double *M, double *s, double *srs);
// The index kernel fused with the marking, for a sample without a design
// and without an fpc: the observations are summed as they are marked, in
// the order the index would hold them.
int rvce_marked_kernel(rvce_design *d, double *M, double *srs);
// The score vector of observation obs into s (k entries).
void rvce_score_vector(const rvce_design *d, int64_t obs, double *s);
// The observation number in row r of the index.
int64_t rvce_index_obs(const rvce_design *d, int64_t r);
// The value of variable v in the record rec of the store ds (doubles read
// straight, other types converted by their rules).
inline double rvce_cell(const dsa_store *ds, const char *rec, int v)
{
    const storage_type t = ds->typ[v - 1];
    const char *p = rec + ds->off[v - 1];
    if (t == ST_DOUBLE) {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    return dsa_cell_number(t, p);
}
// The cells of a design without factor variables or time-series
// operators whose covariates and scores are all doubles: their record
// offsets, found once for a pass, so that the pass reads each value
// straight from the record without a type test or an operator check.
struct rvce_plain_cells {
    bool on = false;
    std::vector<int64_t> xoff;   // per coefficient its variable's offset, -1 the constant
    std::vector<uint32_t> soff;  // per equation its score variable's offset
};
// Fills p for the current dataset (p->on false when the design is not
// plain, or the offsets cannot be had).
void rvce_plain_open(const rvce_design *d, rvce_plain_cells *p);
inline double rvce_plain_at(const char *rec, int64_t off)
{
    double x;
    std::memcpy(&x, rec + off, sizeof x);
    return x;
}
// rvce_score_vector for a plain design, from the observation's record.
inline void rvce_score_vector_plain(const rvce_design *d, const rvce_plain_cells &p, const char *rec, double *s)
{
    for (int e = 0; e < d->n_eq; ++e) {
        const double se = rvce_plain_at(rec, p.soff[static_cast<size_t>(e)]);
        const int j0 = d->eq_ranges[2 * e], j1 = d->eq_ranges[2 * e + 1];
        for (int j = j0; j <= j1; ++j) {
            const int64_t off = p.xoff[static_cast<size_t>(j)];
            const double x = off < 0 ? 1.0 : rvce_plain_at(rec, off);
            s[j] = se * (d->centre && off >= 0 ? x - d->centre[j] : x);
        }
    }
}
// C = A*B for two square named matrices (name, class) of the order of A,
// into buf (row stride matsize); sums from the first term.
void mat_named_product(double *buf, const char *a, int a_class, const char *b, int b_class);
// "number of obs must be greater than <minus> for robust variance
// computation"; 461.
int rvce_too_few(int minus);
