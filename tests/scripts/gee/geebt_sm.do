* A GEE Poisson fit with an exchangeable working correlation: at
* statsmodels' estimates and correlation parameter (tests/ref/gee_ref.py)
* one _GEEBT pass gives a zero update, and the sandwich from its scale pass
* is statsmodels' robust covariance.
quietly run geebt_sm.values
quietly run geebt_sm.sdata
global S_X_link log
global S_X_mvar poiss
global S_X_corr exchan
matrix R = J(5, 5, 0)
_GEERC, c(exchan) a(sm_alpha) r(R) n(5)
generate double eta = sm_b[1,1]*x1 + sm_b[1,2]*x2 + sm_b[1,3]
_GEEBT x1 x2, mui(eta) N(N) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(sm_b) R(R) n(5)
* the Fisher-scoring step xx^-1 xy - b
matrix step = inv(XX) * XY - sm_b'
matrix zero = J(3, 1, 0)
display (mreldif(step, zero) < 1e-12)
* the means are exp(eta)
generate double mu = exp(sm_b[1,1]*x1 + sm_b[1,2]*x2 + sm_b[1,3])
generate double d = reldif(eta, mu)
summarize d, meanonly
display (r(max) < 1e-14)
* the scale pass at the same point: B^-1 M B^-1
replace eta = sm_b[1,1]*x1 + sm_b[1,2]*x2 + sm_b[1,3]
scalar phi = 0
_GEEBT x1 x2, mui(eta) N(N) by(id) wvar(w) depv(y) xx(B) xy(M) b1(sm_b) R(R) n(5) phi(phi)
matrix V = inv(B) * M * inv(B)
display (mreldif(V, sm_Vrob) < 1e-10)
matrix list V, format(%12.8f)
