// _logit and _probit: logistic and probit regression of a two-valued
// outcome by maximum likelihood, run through the shared estimator frame
// (est_frame.h), and their display: the title, the estimation header, the
// coefficient (or odds-ratio) table, the note on completely determined
// observations and the classification table of observed outcomes against
// predicted probabilities.
#pragma once
#include <cstdint>

struct est_frame_run_state;

// Estimation kinds (est.est_state) and the model codes of the fit context;
// with asis the codes are 21 and 22, which the rules check turns back.
enum : int32_t { LOGIT_KIND_PROBIT = 3, LOGIT_KIND_LOGIT = 4, LOGIT_ASIS_PROBIT = 21, LOGIT_ASIS_LOGIT = 22 };

// The options of one run.
struct logit_options {
    bool logit = true;       // _logit (else _probit)
    bool tabulate = false;
    bool coef = true;
    bool odds_ratios = false;
    bool alttitle = false;
    bool grouped = false;
    bool asis = false;
};

// The fit after the rules check: start values, maximisation, scores and
// robust variance, and the posting of e() and the saved context. 0 or a
// code.
int logit_fit(est_frame_run_state *run);

// The display of the current results: 0, 301, 908 or the Break flag.
int logit_display(bool coef, bool tabulate, bool odds_ratios, bool alttitle, bool grouped);
// The classification table's heading lines, a row of counts, and a row of
// weighted sums ("(wgt)") with an optional spacer line after it.
int logit_class_header();
int logit_class_row(const char *label, int64_t below, int64_t above);
int logit_class_wrow(double below, double above, bool spacer);
