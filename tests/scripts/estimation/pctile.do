* The three definitions on 1..4, quantiles, weights and the option checks.
set obs 4
gen x = _n
_pctile x, p(25 30 50)
display r(r1) " " r(r2) " " r(r3) " " _result(1) " " _result(3)
_pctile x, p(10 25 50) altdef
display r(r1) " " r(r2) " " r(r3)
_pctile x, nq(4)
display r(r1) " " r(r2) " " r(r3)
_pctile x
display r(r1) " [" r(r2) "]"
gen w = _n
_pctile x [fw=w], p(10 25 50)
display r(r1) " " r(r2) " " r(r3)
_pctile x [w=w], p(50)
display r(r1)
* a percentage whose position rounds to 0 gives the first value
_pctile x, p(1e-16)
display r(r1)
* errors
_pctile x, p(0 50)
_pctile x, p(50 100)
_pctile x, p(50 40)
_pctile x, p(a b)
_pctile x, nq(1)
_pctile x, nq(1002)
_pctile x, nq(2.5)
_pctile x, nq(4) p(50)
_pctile x [aw=w], p(50) altdef
_pctile x w
replace w = -1 in 1
_pctile x [fw=w]
_pctile x [iw=w], p(50)
display r(r1)
replace w = 1.5 in 1
_pctile x [fw=w]
* zero and missing weights and missing values leave observations out
replace w = 0 in 1
replace x = . in 4
_pctile x [aw=w], p(50)
display r(r1)
* nothing selected: r() is empty
_pctile x if x > 10
display "[" r(r1) "] [" _result(1) "]"
gen s = "a"
_pctile s
* more than 20 percentiles: the 21st is kept in r() only
drop _all
set obs 100
gen x = _n
_pctile x, nq(25)
display r(r20) " " _result(20) " " r(r21) " [" _result(21) "]"
* a running weight that cannot pass 2^53 still ends at the last value
drop _all
set obs 1001
gen x = _n
gen double w = cond(_n == 1, 2^53, 1)
_pctile x [aw=w], p(99.99999999999999)
display r(r1)
