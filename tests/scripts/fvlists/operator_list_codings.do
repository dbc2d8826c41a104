* A factor variable's contrast coding stays with it when its mention is
* rebuilt: under a time-series operator list L.(r.g) is the term rL.g and
* L(1/2).(r.g) gives rL.g and rL2.g; another coding of the same lagged
* variable then conflicts as when both are written out, in either order; and
* a coding on the second mention of an interaction meets a user-defined
* contrast on the first whichever fvtrack setting is in force.
set obs 20
generate t = _n
tsset t
generate g = 100 + real(substr("01201102210012020112", _n, 1))
generate h = mod(_n, 2)
generate y = _n + mod(_n, 5)
_regress y L.(r.g)
_regress y L(1/2).(r.g)
capture noisily _regress y L.(r.g) aL.g
display _rc
capture noisily _regress y aL.g L.(r.g)
display _rc
foreach track in term factor {
    set fvtrack `track'
    capture noisily _regress y {g#h 1 -1 0 0 0 0} r.g#h
    display _rc
}
