* Factor-variable and time-series terms in expressions and in list.
set obs 6
generate g = 1 + mod(_n, 3)
replace g = . in 6
generate x = _n * 10
generate t = _n
sort t
char _dta[_TStvar] t
generate w1 = 2.g
generate w2 = 1b.g
generate w3 = 2.g#c.x
generate w4 = 3.g
generate w5 = L.x
generate w6 = 2.g + 3.g
generate w7 = o.x
replace g = 2.5 in 1
generate w8 = 2.g#c.x
generate w9 = 2.g
list
capture noisily generate z1 = 2.nosuch
display _rc
expr_query L.x + 2.g
return list
expr_query 1.g#c.x + x
return list
drop w*
replace g = 2 in 1
list i.g L.x
list g 2.g#c.x in 1/3
list i.g in 1/2, fvall
list i.g in 1/2
* Under expr_revar the terms read the temporaries tsrevar and fvrevar made.
program define revtest
    tsrevar L.x
    fvrevar 2.g
    display "`r(varlist)'"
    set expr_revar on
    expr_query L.x + 2.g
    return list
end
revtest
