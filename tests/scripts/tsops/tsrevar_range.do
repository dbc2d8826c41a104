* A copy filled over an in range holds "." elsewhere; a later call over
* more observations makes a new copy instead of reusing that one, and a
* call inside the range reuses it.
set obs 6
generate t = _n
generate x = 10*_n
sort t
char _dta[_TStvar] t
program twice
    tsrevar L.x in 3/5
    tsrevar L.x in 4/5
    tsrevar L.x
    list
end
twice
