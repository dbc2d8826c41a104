// The multilevel latent-variable likelihood kernels behind the internal
// commands _gllamm_fl (means and log densities of continuous and count
// responses), _gllamm_ord (ordinal responses) and _gllamm_lnu (one level and
// quadrature point of the recursion over the latent levels). The estimator
// program that calls them keeps its model layout in global matrices (M_*)
// and names its working variables through global macros (HG_*), which the
// kernels look up at every call.
//
// Observation loops run on several threads through the shared partitioner
// with the minimum MIN_GLLAMM: thread t takes the contiguous block t of the
// range, so the values written do not depend on scheduling, and a thread
// count lowered for a loop is set back to the processors setting on every
// way out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/matrix/store/mat_store.h"

constexpr int GLLAMM_WORDS_SIZE = 6449;  // family() and link(): 6,448 bytes and the NUL
constexpr int GLLAMM_WORDS_MAX = 50;     // words of family(), link()
constexpr int GLLAMM_CLUSTER_MAX = 10;   // variables of cluster(), prvsort(), sortlst()
constexpr int GLLAMM_XB_MAX = 50;        // variables of _gllamm_ord's xb()
constexpr int GLLAMM_NAME_SIZE = 129;    // oth(), olog(), nresp(), resp(), lnf(): 128 bytes

// The parsed arguments of _gllamm_fl. A variable field that its option did
// not give is 0 and is read by no step.
struct gllamm_fl_args {
    int32_t y = 0;
    int32_t mean = 0;      // second varlist variable: written by the link and composite steps
    int32_t lnf = 0;       // first varlist variable: written by the family step
    int32_t xb = 0;
    int32_t zu = 0;
    int32_t st = 0;
    int32_t denom = 0;
    int32_t fv = 0;
    int32_t lv = 0;
    uint8_t fv_given = 0;
    uint8_t lv_given = 0;
    uint8_t oth_given = 0;
    matrix_handle oth;     // the global matrix of oth(); row 1 holds the link codes
    char family[GLLAMM_WORDS_SIZE] = {};
    char link[GLLAMM_WORDS_SIZE] = {};
    int32_t comp = 0;      // composite components; 0 when absent
    int32_t cluster[GLLAMM_CLUSTER_MAX] = {};
    int32_t cluster_n = 0;
};

// The parsed arguments of _gllamm_ord.
struct gllamm_ord_args {
    int32_t y = 0;
    int32_t out = 0;
    int32_t xb[GLLAMM_XB_MAX] = {};  // linear predictor, then the cut points response by response
    int32_t xb_n = 0;
    int32_t zu = 0;
    int32_t st = 0;
    int32_t lv = 0;
    uint8_t lv_given = 0;
    matrix_handle olog, nresp, resp;
    int32_t link[GLLAMM_WORDS_MAX] = {};  // 1 ologit, 2 oprobit, 3 ocll, 4 soprobit
    int32_t nlog = 0;
};

// The context of one _gllamm_lnu step.
struct gllamm_lnu_ctx {
    int32_t levno = 0;
    int32_t lintlv = 0, lintprv = 0, lprodlv = 0, lfaclv = 0, lfacprv = 0, extra = 0;
    int32_t scratch = 0;   // the "_delete" variable of this call: the point's log prior weight
    std::string lnf;       // the scalar set to "." on underflow
    int32_t prvsort_n = 0, prvsort[GLLAMM_CLUSTER_MAX] = {};
    int32_t sortlst_n = 0, sortlst[GLLAMM_CLUSTER_MAX] = {};
    int32_t first = 0;
    int32_t what = 0;
    matrix_handle nrfc, ip, nip;
    int32_t tprf = 0;
    std::string lzpr;
    uint8_t adapt = 0;
    std::vector<int32_t> moments;  // moment variables of the level below (what 1, levno above 2)
    int64_t moments_cap = 0;       // entries the walk of the level below produces
    int32_t nrfc2 = 0;
};

// ---- commands (handlers in kernel/estimation/commands.h) ----

// ---- variables named by macros ----
// The number of the variable whose name the macro holds (a name beginning
// with "_" is a local of the running program), or minus a return code:
// -198 after "Global macro <name> missing" for an absent or empty macro,
// else minus the variable lookup's code after its message.
int gllamm_global_missing(const char *name);
// The same for the macro named by stem followed by the decimal forms of a,
// b and c, each left out when negative.
int gllamm_macro_var_n(const char *stem, int a, int b, int c);
// The macro's whole text, empty when undefined.
std::string gllamm_macro_text(const char *name);

// The words of a family() or link() text as the command tokenizer reads
// them with its common separator set (each separator a word of its own).
std::vector<std::string> gllamm_words(const char *text);

// ---- matrix elements (1-based; outside the matrix reads as ".") ----
double gllamm_mat_at(const matrix_handle *h, int64_t row, int64_t col);
// sf_round_to_int of gllamm_mat_at.
int32_t gllamm_mat_int(const matrix_handle *h, int64_t row, int64_t col);

// The entries of the moment walk over latent variables 1 .. n - 1 with the
// covariance bound tprf: for each one its mean and the (co)variances with
// itself and with the latent variables after it below tprf, at least one.
// Counted in 64 bits; -1 when the count exceeds what a table can index.
int64_t gllamm_moment_count(int64_t n, int64_t tprf);

// ---- steps of _gllamm_fl ----
int gllamm_link(const gllamm_fl_args *args);
int gllamm_composite(const gllamm_fl_args *args);
int gllamm_family(const gllamm_fl_args *args);

// ---- _gllamm_ord ----
double gllamm_ord_cdf(int32_t link, double x, int32_t st_var, int64_t obs);
int gllamm_ord_kernel(const gllamm_ord_args *args);

// ---- the level recursion of _gllamm_lnu ----
int gllamm_levels(gllamm_lnu_ctx *ctx);
int gllamm_moments_step(gllamm_lnu_ctx *ctx);
int gllamm_levels_reset(gllamm_lnu_ctx *ctx);
int gllamm_lzprobf(gllamm_lnu_ctx *ctx);
int gllamm_lzprobm(gllamm_lnu_ctx *ctx);
int gllamm_lzprobg(gllamm_lnu_ctx *ctx);
int gllamm_group_sum(gllamm_lnu_ctx *ctx);
int gllamm_moments_scale(gllamm_lnu_ctx *ctx);
int gllamm_accumulate(gllamm_lnu_ctx *ctx);
int gllamm_moments_update(gllamm_lnu_ctx *ctx, std::vector<int32_t> *acc, std::vector<int32_t> *src);
int gllamm_prob_update(gllamm_lnu_ctx *ctx, std::vector<int32_t> *probs, int32_t n);
