* _LOWESS: the sample and the observations outside it, k = 0, windows of
* equal x, ties by observation number, a bandwidth wider than the sample,
* the messages, and the same smooth on 1 and 8 threads.
set obs 9
generate double n = _n
generate double x = mod(n * 4, 5)
generate double y = n * n / 10
replace y = . in 4
generate str2 t = "a"
generate double s = 99
* Missing y and observations outside if and in get missing.
_LOWESS y x if n != 2 in 1/8, lowess(s) bwidth(0.6)
list n x y s, noobs
* n x bwidth below 2.5: k = 0, every line is missing and every mean is the
* point's own y.
_LOWESS y x, lowess(s) bwidth(0.3)
count if s < .
_LOWESS y x, lowess(s) bwidth(0.3) mean
count if s != y
* A window of equal x: the line is missing, the mean uses equal weights.
drop _all
set obs 5
generate double x = 1
generate double y = _n
generate double s = .
_LOWESS y x, lowess(s) bwidth(0.8)
count if s < .
_LOWESS y x, lowess(s) bwidth(0.8) mean
list y s, noobs
* Ties in x are taken in observation order: sorting the data by x and the
* observation number keeps every window, so each observation keeps its
* fit; the unstable order of a sort on x alone is never used.
drop _all
set obs 40
generate double n = _n
generate double x = mod(n * 3, 7)
generate double y = mod(n * 5, 11) + n / 20
generate double s1 = .
_LOWESS y x, lowess(s1) bwidth(0.4)
sort x n
generate double s2 = .
_LOWESS y x, lowess(s2) bwidth(0.4)
sort n
count if s1 != s2
* Unweighted means over the whole sample: every fit is the mean of y. A
* huge bandwidth gives the same windows as one wider than the sample.
summarize y, meanonly
scalar my = r(mean)
_LOWESS y x, lowess(s1) bwidth(100) noweight mean
count if reldif(s1, my) > 1e-14
_LOWESS y x, lowess(s2) bwidth(1e300) noweight mean
count if s1 != s2
_LOWESS y x, lowess(s1) bwidth(5)
_LOWESS y x, lowess(s2) bwidth(1e300)
count if s1 != s2
* Messages.
_LOWESS y x, lowess(s1) bwidth(0)
_LOWESS y x, lowess(s1) bwidth(-1)
_LOWESS y x, lowess(s1)
_LOWESS y x, lowess(s1) bwidth(1 2)
_LOWESS y x, bwidth(0.5)
_LOWESS y x, lowess(s1 s2) bwidth(0.5)
_LOWESS y x, lowess(s1) bwidth(0.5) bogus
_LOWESS y, lowess(s1) bwidth(0.5)
_LOWESS y x n, lowess(s1) bwidth(0.5)
_LOWESS, lowess(s1) bwidth(0.5)
generate str1 t = "a"
_LOWESS t x, lowess(s1) bwidth(0.5)
_LOWESS y t, lowess(s1) bwidth(0.5)
_LOWESS y x, lowess(t) bwidth(0.5)
_LOWESS y x [fweight = n], lowess(s1) bwidth(0.5)
_LOWESS y x if n > 100, lowess(s1) bwidth(0.5)
* The same smooth with processors 1 and 8.
drop _all
set obs 5000
generate double n = _n
generate double x = mod(n * 37, 1009) / 100
generate double y = mod(n * 13, 101) / 10 + x / 3
generate double s1 = .
generate double s8 = .
foreach o in "" "mean" "noweight" {
  quietly set processors 1
  _LOWESS y x, lowess(s1) bwidth(0.05) `o'
  quietly set processors `=min(8, c(processors_max))'
  _LOWESS y x, lowess(s8) bwidth(0.05) `o'
  count if s1 != s8
}
quietly set processors 1
