* Means, chain-rule forms, derivative coefficients and balancing
* multipliers over posted coefficient stripes. The means are those of
* x = 1..12 (6.5) and of the level indicators of g (1/3 each).
set obs 12
generate g = 1 + mod(_n, 3)
generate x = _n
generate w = 1 + (_n > 6)
matrix b = (1, 2, 3, 4, 5)
matrix colnames b = y:x y:1b.g y:2.g y:3.g y:_cons
ereturn post b
_ms_means b, eclass
version 10: matrix list r(means)
display r(N)
_ms_means b if x <= 6 [fweight=w], eclass
version 10: matrix list r(means)
display r(N)
_ms_chainrule b, eclass
version 10: matrix list r(chainrule)
display r(any) " " r(all) " " r(_cons)
* Two equations: fill0 puts the second equation's means in place.
matrix b2 = (1, 2, 3, 4)
matrix colnames b2 = y1:x y1:_cons y2:x y2:o.g
_ms_means b2, equation(#2) fill0
version 10: matrix list r(means)
_ms_means b2, equation(#2) fill0 ignoreomit
version 10: matrix list r(means)
_ms_chainrule b2
version 10: matrix list r(chainrule)
display r(any) " " r(all) " " r(_cons)
* Derivatives with respect to x.
matrix d = (10, 20, 30)
matrix colnames d = x 1.g#c.x _cons
_ms_dzb_dx x, matrix(d)
version 10: matrix list r(b)
capture noisily _ms_dzb_dx x
display _rc
capture noisily _ms_dzb_dx x g, matrix(d)
display _rc
capture noisily _ms_means nosuch
display _rc
capture noisily _ms_means
display _rc
* Balancing: each level of g weighs 1/3, the rest 1.
_ms_balance g
version 10: matrix list r(mult)
version 10: matrix list r(b)
_ms_balance g, consvar(one)
version 10: matrix list r(mult)
* consvar() takes one name, blanks around it aside; a text that is no name
* is refused and leaves no r(mult).
foreach c in `"a b"' `""1x""' `"o.k"' `" kons "' {
  capture noisily _ms_balance g, consvar(`c')
  display _rc
  capture local names : colfullnames r(mult)
  if _rc == 0 display `"`names'"'
  else display "no r(mult)"
}
capture noisily _ms_balance 2.g
display _rc
_ms_balance 2.g, reweight
version 10: matrix list r(mult)
capture noisily _ms_balance x
display _rc
capture noisily _ms_balance g, strict reweight
display _rc
