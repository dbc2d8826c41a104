* The declaration's and the operators' messages.
set obs 3
generate t = _n
generate x = _n
sort t
tsrevar L.x
char _dta[_TStvar] t
char _dta[_TSdelta] -1
tsrevar L.x
char _dta[_TSdelta] abc
tsrevar L.x
char _dta[_TSdelta]
char _dta[_TStvar] nosuch
tsrevar L.x
char _dta[_TStvar] t
tsrevar D21.x
tsrevar D15D10.x
tsrevar Q.x
tsrevar i.x
tsrevar o.x
tsrevar SSSSSSSSS.x
tsrevar L.x, list substitute
tsrevar L.x, nosuch
by t: tsrevar L.x
tsrevar
* An operator with nothing after its dot names no variable.
tsrevar L.
tsrevar L. x
tsrevar D.()
