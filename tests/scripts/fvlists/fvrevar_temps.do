* fvrevar: temporaries for factor columns and operated variables, reused
* by later calls, named from a stub, or only the variables listed.
set obs 6
generate g = 1 + _n - 3*int((_n-1)/3)
generate int x = _n * 10
generate long k = _n
generate t = _n
sort t
char _dta[_TStvar] t
fvrevar x t
display r(varlist) " " c(k)
fvrevar i.g
display r(varlist) " " c(k)
list g __000000 __000001 __000002, noobs
display "`: type __000000'"
* The same list again makes nothing.
fvrevar i.g
display r(varlist) " " c(k)
fvrevar L.x D.k
display r(varlist)
display "`: type __000003' `: type __000004' `: format __000003'"
list x __000003 k __000004, noobs
fvrevar L.x
display r(varlist) " " c(k)
* Reuse needs the observations: a copy made over 3/5 is not reused for all.
fvrevar F.x in 3/5
display r(varlist)
fvrevar F.x
display r(varlist)
list x __000005 __000006, noobs
* Stub names skip variables that exist.
generate v1 = 0
fvrevar i.g#c.x, stub(v)
display r(varlist)
* tsonly keeps the factor notation.
fvrevar i.g L.x, tsonly
display r(varlist)
fvrevar i.g#c.L.x, tsonly
display r(varlist)
fvrevar L.x i.g, list
display r(varlist)
fvrevar i.g, substitute
display r(varlist)
capture noisily fvrevar i.g, stub(abcdefghijklmnopq)
display _rc
capture noisily fvrevar i.g, stub(1v)
display _rc
capture noisily fvrevar i.g, stub(v) list
display _rc
capture noisily fvrevar i.g, list substitute
display _rc
capture noisily fvrevar i.g, list tsonly
display _rc
_fvisclear
