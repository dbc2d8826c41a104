* The transform of a declared time series into two new variables: the
* frequencies at the sample's first observations, "." elsewhere.
set obs 8
generate t = _n
generate byte x = mod(_n * 3, 7) - 2
generate y = _n / 4
char _dta[_TStvar] t
sort t
fft x, generate(re im)
display "`: type re' `: format re' `: type im' `: format im'"
list, noobs
* The inverse of the forward result gives N times the series.
fft re im, gen(xx yy) idft
list x xx yy, noobs
drop re im xx yy
* noidft is the forward transform; n(-1) and an n() above N write every
* frequency, n(3) three of them.
fft x y, gen(a b) noidft
fft x y, gen(a1 b1) n(-1)
fft x y, gen(a2 b2) n(50)
fft x y, gen(a3 b3) n(3)
list a b a3 b3, noobs
assert a == a1 & a == a2 & b == b1 & b == b2
drop a* b*
* An if condition selecting observations 5 to 9 of 20, with in as well
* (the condition counts only inside the in range).
set obs 20
replace t = _n
replace x = _n
sort t
fft x if t >= 5 & t <= 9, gen(re im)
list t re im if !missing(re), noobs
count if missing(re)
drop re im
fft x if (t >= 5 & t <= 9) | t == 12, gen(re im)
fft x in 3/12 if t <= 4 | t >= 13, gen(re im)
list t re im if !missing(re), noobs
drop re im
* Equal time steps of 2 pass whatever step the declaration names.
char _dta[_TSdelta] 1
replace t = 2 * _n
sort t
fft x in 1/4, gen(re im)
list t re im in 1/5, noobs
drop re im
* Two observations: both frequencies, nothing compared between steps.
fft x in 7/8, gen(re im)
format re im %21.0g
list t x re im in 6/9, noobs
drop re im
* Fewer frequencies than the sample: the observations past them hold ".",
* also when the new variables take the place of variables just dropped
* (whose cells held values).
generate double old1 = 99
generate double old2 = -99
drop old1 old2
fft x in 3/12, gen(re im) n(4)
count if !missing(re) | !missing(im)
assert missing(re) & missing(im) if _n < 3 | _n > 6
list t re im in 1/8, noobs
