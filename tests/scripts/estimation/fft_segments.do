* A series spread over many segments of the dataset gives the same results,
* bit for bit, as the same series in one segment.
set segmentsize 1m
set obs 30000
generate t = _n
generate x = sin(_n / 3) + mod(_n, 7) / 8
generate y = cos(_n / 5)
char _dta[_TStvar] t
sort t
fft x in 2/29999, gen(re im) n(40)
fft x y in 2/29999, gen(cre cim) n(40) idft
save segs, replace
drop _all
set segmentsize 256m
use segs
fft x in 2/29999, gen(re2 im2) n(40)
fft x y in 2/29999, gen(cre2 cim2) n(40) idft
assert re == re2 & im == im2 & cre == cre2 & cim == cim2
count if !missing(re) & !missing(cre)
