* ++ and -- on a local that was never set (a 0 x 0 real): the
* conformability error of ++ and -- on any value without an element,
* never a read or write past the value; set locals count as before.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
kavu
function vv(R) { p++ }
vv(.)
function ww() { q--; return(q) }
ww()
function pre() { ++r; return(r) }
pre()
function counts() { k = 5; k++; ++k; k--; return(k) }
counts()
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
