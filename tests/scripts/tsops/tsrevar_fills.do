* tsrevar making many copies at once (lags, leads, differences, seasonal
* differences, an int made float, the same operator twice, an in range, a
* time variable with gaps): the copies hold the same values with
* processors 1 and with 8 (the data signatures agree), observations added
* afterwards are missing in them, and a failing command leaves the data as
* it was.
set seed 5
set obs 3000
generate long t = _n + 2 * floor(_n / 7)
generate double x = rnormal()
replace x = . in 50/60
generate int k = floor(runiform() * 100)
tsset t
local most = min(8, c(processors_max))
foreach p in 1 `most' {
    quietly set processors `p'
    tsrevar L(1/4).x F(1/2).x D.x D2.x S3.x LD.x L.x D.k L.k
    display "`r(varlist)'"
    tsrevar F3.x L5.x S2.k L.x in 200/2500
    display "`r(varlist)'"
    _datasignature
    summarize `r(varlist)'
    drop __*
}
tsrevar L.x D.k F2.x
local made `r(varlist)'
set obs 3003
replace t = 3500 + _n in 3001/3003
list t x k `made' in 2997/3003
* A command that fails when the variable limit is reached leaves no copy;
* copies made afterwards in the room left hold their values.
clear
set maxvar 2048
set obs 40
generate t = _n
generate x = _n * _n
tsset t
forvalues j = 1/2043 {
    quietly generate byte v`j' = 0
}
capture noisily tsrevar L.x F.x D.x L2.x
display _rc " " c(k)
tsrevar L.x F.x D.x
list t x `r(varlist)' in 1/4
