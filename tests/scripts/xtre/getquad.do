* _GetQuad: Gauss-Hermite abscissas and weights into two variables.
set obs 200
generate double a = .
generate float w = .
_GetQuad, quad(3) avar(a) wvar(w)
list a w in 1/4, sep(0)
_GetQuad, avar(a) wvar(w)
list a w in 1/13, sep(0)
* 195 points are accepted, 196 are not.
_GetQuad, quad(195) avar(a) wvar(w)
display %18.12f a[1]
capture noisily _GetQuad, quad(196) avar(a) wvar(w)
display _rc
capture noisily _GetQuad, quad(2.5) avar(a) wvar(w)
display _rc
capture noisily _GetQuad, quad(4) wvar(w)
display _rc
capture noisily _GetQuad, quad(4) avar(a)
display _rc
capture noisily _GetQuad, quad(4) avar(a w) wvar(w)
display _rc
capture noisily _GetQuad, quad(4) avar(a) wvar(w) extra
display _rc
* The observation check comes first, also before the avar() check.
keep in 1/100
capture noisily _GetQuad, quad(150) wvar(w)
display _rc
capture noisily _GetQuad, quad(101) avar(a) wvar(w)
display _rc
_GetQuad, quad(100) avar(a) wvar(w)
display a[1] + a[100]
* A variable option naming no variable is refused as one left out.
capture noisily _GetQuad, quad(10) avar(nosuch) wvar(w)
display _rc
capture noisily _GetQuad, quad(10) avar(a) wvar(nosuch)
display _rc
