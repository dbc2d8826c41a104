* _KDE and _KDE2: evaluation points and sample, width(0), the messages and
* return codes, and the same densities on 1 and 8 threads.
set obs 12
generate double n = _n
generate double x = mod(n * 5, 7) + n / 4
generate double at = n / 2
replace at = . in 3
generate str3 s = "a"
generate double d = 99
* A missing evaluation point gives missing; points outside if and in still
* get the density of the sample.
_KDE x if n > 4 in 2/11, at(at) kde(d) width(2) tri
list n at d in 1/4, noobs
* The same sample by hand: triangle kernel, 7 observations, h = 2.
generate double hand = 0
forvalues i = 5/11 {
  quietly replace hand = hand + max(0, 1 - abs((x[`i'] - at) / 2))
}
quietly replace hand = hand / (7 * 2)
count if abs(d - hand) > 1e-15 & at < .
* width(0): every point 0; the missing point stays missing.
_KDE x, at(at) kde(d) width(0)
summarize d
_KDE2 x, at(at) kde(d) width(0) gau
summarize d
* Messages.
_KDE x, at(at) kde(d) width(-1)
_KDE x, at(at) kde(d) width(1) epan2 gaussian
_KDE x, at(at) kde(d) width(1) noepan2 gau
_KDE x, at(s) kde(d) width(1)
_KDE x, at(at x) kde(d) width(1)
_KDE x, kde(d) width(1)
_KDE x, at(at) kde(s) width(1)
_KDE x, at(at) width(1)
_KDE x, at(at) kde(d)
_KDE x, at(at) kde(d) width(a)
_KDE x, at(at) kde(d) width(1 2)
_KDE x, at(at) kde(d) width(1) bogus
_KDE x, at(at) kde(d) width(1) epan
_KDE, at(at) kde(d) width(1)
_KDE x n, at(at) kde(d) width(1)
_KDE s, at(at) kde(d) width(1)
_KDE x [pweight = n], at(at) kde(d) width(1)
_KDE x if n > 100, at(at) kde(d) width(1)
_KDE x in 5, at(at) kde(d) width(1)
* The same densities with processors 1 and 8, unweighted and weighted.
drop _all
set obs 3000
generate double n = _n
generate double x = mod(n * 7, 101) / 10 + n / 1000
generate double at = mod(n * 13, 97) / 8
generate w = mod(n, 4) + 1
generate double d1 = .
generate double d8 = .
foreach k in gaussian epanechnikov biweight {
  quietly set processors 1
  quietly _KDE x, at(at) kde(d1) width(0.7) `k'
  quietly set processors `=min(8, c(processors_max))'
  quietly _KDE x, at(at) kde(d8) width(0.7) `k'
  count if d1 != d8
}
quietly set processors 1
quietly _KDE2 x [fweight = w], at(at) kde(d1) width(0.7)
quietly set processors `=min(8, c(processors_max))'
quietly _KDE2 x [fweight = w], at(at) kde(d8) width(0.7)
count if reldif(d1, d8) > 1e-14
quietly set processors 1
