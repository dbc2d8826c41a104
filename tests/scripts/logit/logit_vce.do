* _logit and _probit: robust and cluster variance, score(), offset(),
* noconstant and crittype().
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
_logit y x1 x2, robust nolog
display "`e(vcetype)' `e(vce)' `e(crittype)' `e(chi2type)'"
_probit y x1 x2, cluster(g) nolog
display e(N_clust) " `e(vcetype)' `e(clustvar)'"
_logit y x1 x2 [pw=w], nolog
display "`e(wtype)' `e(wexp)' `e(vcetype)'"
_logit y x1 x2, robust crittype(xyz) nolog
display "`e(crittype)'"
* score() keeps the variable; with weights it holds the unweighted scores.
_logit y x1 x2, score(sl) nolog
_probit y x1 x2 [fw=w], score(sp) nolog
display "`e(scorevars)'"
list y sl sp in 1/5
* An offset of nonzero mean: no constant-only model, a Wald test.
_logit y x1 x2, offset(off) nolog
display e(ll_0) " `e(chi2type)' `e(offset)' " e(df_m)
* An offset of mean zero keeps the likelihood-ratio test.
generate double off0 = off - .375
_logit y x1 x2, offset(off0) nolog
display "`e(chi2type)'"
* Without a constant there is no ll_0 and no pseudo R2.
_logit y x1 x2, noconstant nolog
display e(ll_0) " " e(r2_p)
_probit y x1 x2, noconstant robust nolog
display "`e(chi2type)' " e(df_m)
