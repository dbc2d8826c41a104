* An in range that starts far into the data: the copies hold the operated
* values inside it and "." on every observation before and after it, on
* one processor and on several.
set obs 10000
generate long t = _n
tsset t
generate double x = mod(_n * 7, 101)
generate double lx = x[_n-1] if inrange(_n, 5000, 6000)
generate double dx = x - x[_n-1] if inrange(_n, 9000, 10000)
foreach p in 1 4 {
    quietly set processors `=min(`p', c(processors_max))'
    tsrevar L.x in 5000/6000
    local l `r(varlist)'
    tsrevar D.x in 9000/10000
    local d `r(varlist)'
    count if `l' < .
    count if `d' < .
    count if `l' != lx
    count if `d' != dx
    drop `l' `d'
}
