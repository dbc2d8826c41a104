* fvrevar making many variables at once (every design column of a factor
* with 60 levels, an interaction with a continuous variable, lags, the same
* term twice, an in range, tsonly): the variables hold the same values with
* processors 1 and with 8 (the data signatures agree), observations added
* afterwards are missing in them, and a failing command keeps what it made.
set seed 3
set obs 3000
generate int g = 1 + floor(runiform() * 60)
generate byte h = floor(runiform() * 3)
generate double x = rnormal()
generate long t = _n
tsset t
local most = min(8, c(processors_max))
foreach p in 1 `most' {
    quietly set processors `p'
    fvrevar i.g i.h#c.x L.x L2.x i.g, stub(s_)
    display "`r(varlist)'"
    fvrevar i.h F.x in 10/2000, stub(r_)
    display "`r(varlist)'"
    fvrevar L(1/3).x i.h, tsonly stub(u_)
    display "`r(varlist)'"
    _datasignature
    drop s_* r_* u_*
}
fvrevar i.h#c.x L.x, stub(s_)
set obs 3003
list s_1 s_2 s_3 s_4 in 2998/3003
* A command that fails when the variable limit is reached keeps the
* variables it made, with their values.
clear
set maxvar 2048
set obs 40
generate byte g = mod(_n, 20)
generate byte h = mod(_n, 3)
forvalues j = 1/2000 {
    quietly generate byte v`j' = 0
}
capture noisily fvrevar i.g#i.h, stub(z_)
display _rc " " c(k)
summarize z_*
