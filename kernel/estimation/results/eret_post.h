// Posting estimation results: ereturn post turns the global matrices b, V
// and Cns into e(b), e(V) and e(Cns) (the estimation-class matrices "_b",
// "VCE" and "Cns", with b's column labels as the stripe "colnames"), with
// the estimation sample, e(N), e(df_r), e(depvar), e(properties) and the
// weight; ereturn repost replaces some of these in current results. The
// global matrices are moved, not copied.
#pragma once
#include <cstdint>

struct matrix_handle;
struct syntax_ctx;

// The estimation header, the kind-5 object "gamma" (its attribute word is
// k, its short words 5 and -1).
struct est_header {
    int64_t n_obs;          // -1 when unknown
    int32_t k;              // coefficients; -1 without b
    uint8_t has_equations;
    uint8_t has_b;
    uint8_t has_V;
    char depname[150];
};

int eret_post_cmd();
int eret_post(char *properties, char *weight_text);
int eret_repost_cmd();
int eret_repost(char *properties, char *weight_text);

// A variance matrix that failed the symmetry test: symmetric storage passes
// (0); full but not square 503 without a message; otherwise the warning
// "Warning:  variance matrix is nonsymmetric or highly singular" and every
// element set to 0. 0.
int vce_warn_nonsym(const char *name);
// Each differing pair V[i,j], V[j,i] of a full matrix becomes their mean.
void vce_symmetrize(const matrix_handle *V);
// Correlations beyond +-1 by less than 1e-10 are set to +-1; a larger
// excess is 506. 0, 506, or 1 after Break.
int vce_correlation_check(const matrix_handle *V);
// 471 after "esample() invalid" when variable v holds anything but 0 and
// 1; 0 for v = 0.
int esample_check_01(int v);
// The stripe "_bn": one element EQ:_cons per equation of b's column
// stripe, with the equations' values.
int bn_stripe_make(const char *bname);
// Factor-variable information of the posted coefficients over the sample.
int eret_fvinfo_build(syntax_ctx *syntax, int addcons, int fvinfoequation);
// Installs b's column stripe as "colnames" after rename or resize. 0, or
// the code of a failure that the caller answers by giving the results back
// (950, or 1 after a Break).
int eret_repost_names(const char *bname, int V_given);
// V divided by the residual variance of the kernel regression's record.
void vce_unscale_regress(const matrix_handle *V);

// est_fv_stripe_flag of posted results: the stripe "colnames" has factor,
// interaction or operator terms, or the dependent-variable name holds a
// point.
uint8_t fv_stripe_flag(const char *depname);

// e(wtype) and e(wexp) of the command's weight clause (nothing without
// one).
void est_post_weight_info(syntax_ctx *syntax);
