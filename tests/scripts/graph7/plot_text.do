* plot prints a character-grid scatter plot: layout, scales, labels, the
* options and their checks.
set obs 10
gen y = _n
gen x = _n
plot y x
* narrow and short, with grid lines and a variable label
_label variable y "Why"
plot y x, c(40) l(13) hl(3) vl(5)
* all y equal: the range is widened by one each way, points in the middle
gen c = 5
plot c x, c(30) l(13)
* all x equal: the points go to the first column
gen k = 2
plot y k, c(30) l(13)
* two y variables on one scale, then each on its own scale
gen z = 20 - 2*_n
plot y z x, c(30) l(13)
plot y z x, c(30) l(13) rescale
* if, in and a missing x
replace x = . in 10
plot y x if y > 2 in 1/9, c(30) l(13)
* encode counts points sharing a cell: 1, 3, 10 and 11 points
drop _all
set obs 25
gen x = cond(_n == 1, 1, cond(_n <= 4, 2, cond(_n <= 14, 3, 4)))
gen y = x
plot y x, c(30) l(13) encode
* checks
capture noisily plot y
display _rc
capture noisily plot y y y y x
display _rc
capture noisily plot y x, columns(29)
display _rc
capture noisily plot y x, lines(84)
display _rc
capture noisily plot y x, c(30) vlines(31)
display _rc
capture noisily plot y x, hlines(21)
display _rc
capture noisily plot y y x, encode
display _rc
capture noisily plot y x, c(40.5)
display _rc
capture noisily plot y x, frob
display _rc
gen str3 s = "a"
capture noisily plot s x
display _rc
* under by, one plot per group over that group's observations
drop _all
set obs 8
gen x = _n
gen y = mod(_n * 3, 7)
gen g = _n > 4
by g, sort: plot y x, c(30) l(13)
* Operated names are refused by the plot itself.
tsset x
capture noisily plot L.y x
display _rc
capture noisily plot y L.x
display _rc
