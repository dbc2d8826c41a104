* Expressions evaluated once, outside a loop over the data, read a bare
* variable name as its value in observation 1. With no observations that
* observation does not exist: the name is missing ("." or ""), whatever
* the records of an earlier dataset held, and so is every subscript. The
* dataset first has values, so that a read of a record left behind shows.
set obs 3
generate z = 10*_n
generate str3 t = "ab" + string(_n)
generate strL l = "long" + string(_n)
drop in 1/l
display _N
* display
display "[" z "]"
display "[" t "]"
display "[" l "]"
display "[" z+1 "] [" string(z) "] [" strlen(t) "] [" missing(z) "] [" t+"x" "]"
display "[" %9.2f z "]"
display "[" cond(z == 10, "from a record left behind", "missing") "]"
* subscripts outside 1.._N
display "[" z[1] "] [" z[_N+1] "] [" z[0] "] [" z[-1] "] [" z[.] "] [" t[1] "] [" t[_N+1] "] [" l[1] "]"
* scalars
scalar sz = z
scalar st = t
display "[" sz "] [" st "]"
* macros
global g = z
local m = t
display "[$g] [`m'] [`=z'] [`=t']"
* if and while of a command line
if z == 10 {
  display "if: from a record left behind"
}
else {
  display "if: missing"
}
local n 0
while z == 10 & `n' < 1 {
  local n = `n' + 1
}
display "while ran `n' times"
* stored results
program define nobs_r, rclass
  return scalar v = z
  return local s = t
end
nobs_r
display "[" r(v) "] [`r(s)']"
program define nobs_e, eclass
  ereturn post
  ereturn scalar v = z
  ereturn local s = t
end
nobs_e
display "[" e(v) "] [`e(s)']"
* a matrix element
matrix A = J(1, 1, 0)
matrix A[1, 1] = z[1]
matrix list A
* file write
tempname h
file open `h' using nobs.txt, write replace
file write `h' "[" (z) "] [" (t) "]" _n
file close `h'
type nobs.txt
* Kavu: a command line, and a macro expansion
kavu: korva(`"display "[" z "] [" t "]""')
kavu: kr_macroexpand("[" + char(96) + "=z'] [" + char(96) + "=t']")
* a new variable of a cleared dataset reads no record either
drop _all
generate y = 1
generate str5 u = "words"
display "[" y "] [" u "] [" y[1] "]"
* with observations again the bare name is observation 1
set obs 2
replace y = 7 in 1
replace u = "seven" in 1
display "[" y "] [" u "] [" y[2] "] [" y[_N+1] "]"
