* _logit and _probit: perfect predictors, the rules records, asis and the
* completely-determined note, and outcomes the model cannot fit.
* The 30 observations of the logit tests (as tests/ref/logit_ref.py builds them).
drop _all
set obs 30
generate double x1 = _n/10
generate x2 = mod(_n*7, 11)
generate byte y = (_n - 2*x2 + 2*mod(_n*2, 13) > 23)
generate byte d = (_n == 4 | _n == 13)
generate byte w = 1 + mod(_n, 3)
generate byte g = ceil(_n/3)
generate double off = mod(_n, 4)/4
_logit y x1 x2 d, nolog
matrix list e(rules)
display e(N) " " e(N_cdf) " " e(N_cds)
* A replay prints the rules' notes again.
_logit, nocoef
* With asis the perfect predictor stays; its observations leave the
* likelihood one by one and are counted as completely determined.
_logit y x1 x2 d, asis nolog
display e(N) " " e(N_cdf) " " e(N_cds)
generate byte f1 = (_n == 4)
generate byte s1 = (_n == 24)
generate byte ds = s1 - d
quietly _logit y x1 x2 f1, asis
_logit, nocoef
_logit
quietly _probit y x1 x2 s1, asis
_probit
quietly _logit y x1 x2 ds, asis
_logit
* Frequency weights count the determined observations by their weights.
quietly _logit y x1 x2 d [fw=w], asis
display e(N_cdf) " " e(N_cds)
* An outcome that does not vary, a regressor that separates the outcomes,
* a single observation.
generate byte one = 1
capture noisily _logit one x1
display _rc
generate byte sep = x1 > 1.5
capture noisily _probit sep x1
display _rc
capture noisily _logit y x1 if _n == 1
display _rc
* The failed fits left no results.
capture noisily _logit
display _rc
* Under by, a group without observations or with a single one is passed
* over.
capture noisily by g, sort: _logit y x1 if g == 6 | (g == 7 & _n == 1), nolog
display _rc
