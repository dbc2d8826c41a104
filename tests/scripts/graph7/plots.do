* version-7 bar charts, pie charts and histograms: their results, the
* range rules, the groups, the option checks and codes, and string
* variables refused.
set obs 1
gen a = 3
graph7 a, bar
return list
gen b = -1
gen c = 3
replace a = 2
graph7 a b c, bar stack
display r(ymin) " " r(ymax)
graph7 a b c, bar
display r(ymin) " " r(ymax)
graph7 b, bar
display r(ymin) " " r(ymax)
drop _all
set obs 16
gen g = int((_n - 1) / 2)
gen v = 6 + mod(_n, 3)
gen w = 0
graph7 v, bar yscale(5 10) means
display r(ymin) " " r(ymax)
graph7 v, bar by(g) means ylabel
display r(ymin) " " r(ymax)
graph7 v [aw = w], bar means
display r(ymin) " " r(ymax)
graph7 v [aw = w], bar
display r(ymin) " " r(ymax)
graph7 v, bar by(g) totals accumulate
display r(ymin) " " r(ymax)
program define g7try
  capture noisily graph7 `0'
  display "-> " _rc
end
g7try v v v v v v v, bar
g7try v, bar gap(11)
g7try v, bar gap(2.5)
g7try v v, bar means stack
g7try v, bar totals
g7try v, bar shading(5)
g7try v, bar yscale(1)
gen big = _n
expand 4
sort big
replace big = _n
g7try v, bar by(big)
g7try v, bar by(g) totals
gen g50 = mod(_n - 1, 50)
sort g50
g7try v, bar by(g50)
g7try v, bar by(g50) totals
* at most 150 bars: 26 groups of 6 variables are too many
gen g26 = mod(_n - 1, 26)
sort g26
g7try v v v v v v, bar by(g26)
g7try v v v v v, bar by(g26)
replace g = . in 1/64
g7try v, bar by(g)
* pies
drop _all
set obs 2
gen a = cond(_n == 1, 30, 0)
gen b = 10
graph7 a b, pie
display "`r(ymin)'" "$S_G1"
g7try a, pie
g7try a b a b a b a b a b a b a b a b a, pie
g7try a b, pie shading(5)
g7try a b if 0, pie
replace b = -30
g7try a b, pie
* histograms
drop _all
set obs 10
gen x = _n
graph7 x
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
graph7 x, bin(9) freq
display r(ymin) " " r(ymax)
graph7 x, percent normal
display r(ymin) " " r(ymax)
gen g = _n > 4
graph7 x, by(g) total freq
display r(ymin) " " r(ymax)
graph7 x, by(g) rescale freq
display r(ymin) " " r(ymax) " " r(xmin) " " r(xmax)
gen c = 3
graph7 c, histogram
display r(xmin) " " r(xmax) " " r(ymax)
g7try x, bin(1)
g7try x, bin(51)
g7try x, normal(0 0)
g7try x, normal(1)
g7try x, log normal(-1 2)
g7try x x, histogram
g7try x if 0
replace x = 0 in 1
g7try x, log
g7try x, saving(h1) xscale(1)
capture confirm file h1.gph
display _rc
* a string variable is no plot's variable, whatever the plot type
gen str3 s = "abc"
g7try s
g7try x s
g7try x s, bar
g7try s x, pie
g7try x s, matrix
