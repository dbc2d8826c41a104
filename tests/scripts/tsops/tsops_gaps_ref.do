* Lags, leads and differences on panels with gaps and a time step of 2,
* in expressions and in tsrevar copies; the expected lines are those of
* tests/ref/tsops_gaps_ref.py (pandas shift on each panel's full grid).
* An extended missing value survives a lag and turns into "." in a
* difference.
clear
input id t x
1 1 5
1 3 2
1 7 .a
1 9 8
1 11 1
1 13 4
2 1 3
2 3 6
2 5 10
2 9 7
3 3 1
3 5 .
3 7 4
3 9 9
3 11 16
end
tsset id t, delta(2)
local ops L L2 F F2 D D2 S2 LD FD S1S2 DS2 L2F
local k 0
foreach o of local ops {
    local ++k
    quietly generate double v`k' = `o'.x
}
tsrevar L.x D2.x S1S2.x
local copies `r(varlist)'
forvalues i = 1/`=_N' {
    local line
    foreach v of varlist id t x v* `copies' {
        local line `line' `=`v'[`i']'
    }
    display "`line'"
}
* An order of 25 given as D15D10 is written D25; an expression reads it
* back as the same operator (not as a typed D25, which is refused).
clear
set obs 30
generate t = _n
generate double x = mod(_n*7919, 97) + mod(_n*13, 5)/4
tsset t
generate double d25 = D15D10.x
tsrevar D15D10.x
local copy `r(varlist)'
forvalues i = 25/30 {
    display %21.0g d25[`i'] " " %21.0g `copy'[`i']
}
capture noisily generate double bad = D25.x
display _rc
* The stored texts D25 of a stripe and of a dependent variable read back
* too: matrix score, and predict after a regression on D15D10 terms.
matrix A = (2)
matrix colnames A = D15D10.x
matrix score double sc = A
count if sc != 2*d25
generate double y = mod(_n*31, 17) + mod(_n*_n, 7)
quietly _regress y D15D10.x
matrix b = e(b)
_predict double p
count if reldif(p, b[1,1]*d25 + b[1,2]) > 1e-12 & !missing(d25)
count if missing(p) != missing(d25)
quietly _regress D15D10.y x
_predict double r, residuals
generate double y25 = D15D10.y
count if reldif(r, y25 - _b[x]*x - _b[_cons]) > 1e-12 & !missing(y25)
count if missing(r) != missing(y25)
