// The factor-variable information a stripe carries beside its labels: per
// element a mean and a sum of weights, for the whole stripe the number of
// observations and the sum of weights; their flat vector for the matrix
// language; per-term summaries (equation and term numbers, run lengths,
// omitted counts); the copies of the factor variables' value labels kept
// with posted results; the lists of names that dialogs and internal
// commands draw from a stripe; and the presence check of a stripe.
//
// The two numbers of an element, by its term:
//   simple           the term's mean        the stripe's sum of weights
//   error, latent,   "." (writes ignored)   the stripe's sum of weights
//   function
//   factor           mean[level]            sumw[level]
//   interaction,     mean[combination]      sumw[combination]; 1 when the
//   product                                 term has function parts
// Writing the sum of weights of a simple, error, latent or function element
// sets the stripe's, which all such elements share.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/matrix/stripe/ms_types.h"

// Per element; a null stripe or an index outside 0 .. n-1 reads "." and
// writes nothing. The setters return 0.
double ms_fvinfo_get1(const ms_stripe *ms, int index);
double ms_fvinfo_get2(const ms_stripe *ms, int index);
int ms_fvinfo_set1(ms_stripe *ms, int index, double x);
int ms_fvinfo_set2(ms_stripe *ms, int index, double x);

// The flat vector of the first n elements: the stripe's sum of weights,
// then per element 1 value (simple: mean), 2 (factor: mean, sumw) or 2 + 2
// per factor part (interaction, product: the element's pair, then each
// part's mean and sumw at the combination's level). dst may be null (only
// counted). n outside 0 .. capacity: 9999 with its message.
int ms_usb_get(const ms_stripe *ms, int n, int *count, double *dst);
int ms_usb_put(ms_stripe *ms, int n, const double *src);

// out: n x 2 doubles (row-major pairs), zeroed; per element its equation
// number (rising whenever the equation changes, 0 without equations) and
// its term number within the equation.
void ms_term_index(const ms_stripe *ms, double *out, int n);
// Per run of consecutive elements of one equation and one term: its length
// (sizes) or its count of omitted elements (omits), into n zeroed doubles;
// the number of runs.
int ms_term_sizes(const ms_stripe *ms, double *out, int n);
int ms_term_omits(const ms_stripe *ms, double *out, int n);
// The end of the run of elements of one equation and one term that holds
// element index.
int ms_term_span(const ms_stripe *ms, int index);
// The number of such runs.
int ms_term_runs(const ms_stripe *ms);

// Saves the value labels of every factor variable of the stripe ("colnames"
// of the estimation results when ms is null; nothing without one) as
// objects of kind 60 under the variable's name. 0 or 950.
int ms_fv_save_vlabels(ms_stripe *ms);
int fvterm_save_vlabel(const ms_fterm *ft);
constexpr int FV_SAVED_VLABEL_KIND = 60;
constexpr int16_t FV_SAVED_VLABEL_MARK = 20;

// 0 when the stripe has elements; else 301 (the estimation stripe) or
// "matrix not found" (111).
int ms_check_present(const ms_stripe *ms);
// "matrix not found" in the error style (after the "{kmcl}" header when the
// stream wants one); 111.
int ms_report_matrix_not_found();

// The distinct names of the stripe other than "_cons" in column order, then
// extra when given, in 129-byte slots. 9999 for an extra over 128 bytes,
// 950 when memory runs out.
int ms_name_list(const ms_stripe *ms, const char *extra, std::vector<char> *list, int *count);

// Lists of the estimation stripe for dialogs and internal commands:
// 0 the factor terms without operator prefix; 1 the simple terms but
// "_cons" (L.x); 2 those and the factor terms; 3 the factor names and their
// 2-, 3- and 4-way interactions (at most 200 entries). No estimation stripe:
// an empty list. 0 or 909.
struct strlist {
    char **items = nullptr;
    int count = 0;
};
char **strlist_new(int n, int width);
void strlist_free(char **list, int n);
int ms_colnames_list(int which, strlist *out);
