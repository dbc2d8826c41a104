* _ROBUST on the scores of an OLS fit against statsmodels (HC1 and cluster)
* and numpy (strata, PSUs and fpc rates): tests/ref/robust_ref.py.
quietly run robust_ref.values
set obs 40
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (mod(n * 13, 17) - 8) / 4 * (1 + x1 / 16)
generate double g = ceil(n / 5)
generate double h = n > 24
generate double psu = cond(h == 0, ceil(n / 6), 10 + ceil((n - 24) / 4))
generate double fpc = cond(h == 0, .125, .25)
quietly matrix accum XX = x1 x2
quietly matrix vecaccum yX = y x1 x2
matrix iXX = inv(XX)
matrix b = yX * iXX
matrix score double xb = b
generate double e = y - xb
program define post_ols, eclass
  matrix bb = b
  matrix VV = iXX
  ereturn post bb VV
end
program define check
  args ref
  matrix VR = e(V)
  display "`ref' " (mreldif(VR, `ref') < 1e-12)
end
post_ols
_ROBUST e, minus(3)
return list
display e(vcetype)
check ref_hc1
post_ols
_ROBUST e, cluster(g) minus(3)
return list
display e(clustvar) " " e(N_clust)
check ref_cluster
post_ols
_ROBUST e, strata(h) psu(psu) fpc(fpc)
return list
check ref_design
* Frequency weights count as copies of their observations.
generate f = cond(n <= 2, 3, 1)
post_ols
_ROBUST e [fw=f], minus(3)
display r(N) " " r(sum_w)
matrix VF = e(V)
preserve
expand f
post_ols
_ROBUST e, minus(3)
matrix VR = e(V)
display mreldif(VF, VR) < 1e-14
restore
* The variance() matrix is rewritten without estimation results; vsrs()
* leaves the variance under simple random sampling.
ereturn clear
matrix W = iXX
_ROBUST e, variance(W) minus(3) vsrs(S)
display mreldif(W, ref_hc1) < 1e-12
display rowsof(S) " " colsof(S) " " (mreldif(S, ref_vsrs) < 1e-12)
matrix N = (1, 2 \ 3, 4)
matrix colnames N = x1 _cons
capture noisily _ROBUST e, variance(N)
display _rc
capture noisily _ROBUST e
display _rc
* Options and their faults.
post_ols
capture noisily _ROBUST e, minus(-1)
display _rc
capture noisily _ROBUST e, minus(1.5)
display _rc
capture noisily _ROBUST e e
display _rc
capture noisily _ROBUST e, psu(psu) cluster(g)
display _rc
capture noisily _ROBUST e, srssubpop
display _rc
* Too few units, observations, and faulty fpcs.
generate one = 1
capture noisily _ROBUST e, psu(one)
display _rc
capture noisily _ROBUST e, cluster(one)
display _rc
generate h2 = n > 39
capture noisily _ROBUST e, strata(h2)
display _rc
capture noisily _ROBUST e, strata(h) psu(h)
display _rc
_ROBUST e, strata(h) psu(h) nofatal
matrix VR = e(V)
display trace(VR) " " el(VR, 3, 1)
post_ols
capture noisily _ROBUST e, minus(40)
display _rc
generate neg = cond(n == 3, -1, .1)
capture noisily _ROBUST e, fpc(neg)
display _rc
generate vary = n / 100
capture noisily _ROBUST e, strata(h) fpc(vary)
display _rc
generate total = 3
capture noisily _ROBUST e, strata(h) psu(psu) fpc(total)
display _rc
generate mixed = cond(h == 0, .5, 50)
capture noisily _ROBUST e, strata(h) psu(psu) fpc(mixed)
display _rc
generate zero = 0
capture noisily _ROBUST e [aw=zero], zeroweight
display _rc
_ROBUST e if n > 40
return list
* 12 coefficients under matsize 10: refused before the stripe is read.
set obs 40
forvalues j = 1/11 {
  quietly generate z`j' = mod(n * `j', 7)
}
matrix b12 = J(1, 12, 1)
matrix colnames b12 = z1 z2 z3 z4 z5 z6 z7 z8 z9 z10 z11 _cons
matrix V12 = I(12)
matrix colnames V12 = z1 z2 z3 z4 z5 z6 z7 z8 z9 z10 z11 _cons
matrix rownames V12 = z1 z2 z3 z4 z5 z6 z7 z8 z9 z10 z11 _cons
ereturn post b12 V12
set matsize 10
capture noisily _ROBUST e
display _rc
set matsize 400
* A factor-variable stripe gives the variance of its indicator columns; the
* base level's row and column stay 0.
generate byte k3 = mod(n, 3) + 1
generate double i2 = 2.k3
generate double i3 = 3.k3
matrix bf = (0, 1, 2, 3, 4)
matrix colnames bf = 1b.k3 2.k3 3.k3 x1 _cons
matrix Vf = I(5)
matrix colnames Vf = 1b.k3 2.k3 3.k3 x1 _cons
matrix rownames Vf = 1b.k3 2.k3 3.k3 x1 _cons
ereturn post bf Vf
_ROBUST e, cluster(g)
matrix Rf = e(V)
matrix bp = (1, 2, 3, 4)
matrix colnames bp = i2 i3 x1 _cons
matrix Vp = I(4)
matrix colnames Vp = i2 i3 x1 _cons
matrix rownames Vp = i2 i3 x1 _cons
ereturn post bp Vp
_ROBUST e, cluster(g)
matrix Rp = e(V)
matrix Rf1 = Rf[2..., 2...]
display mreldif(Rf1, Rp) " " Rf[1,1] " " Rf[4,1] " " (Rp[1,1] > 0)
