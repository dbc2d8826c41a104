* _estimates: holding results aside and bringing them back, copies with
* their own sample variable, the slot table, and the automatic restore.
set obs 6
program define fit, eclass
  gen byte touse = _n <= 4
  matrix b = (1, 2)
  matrix colnames b = x _cons
  matrix V = (4, 1 \ 1, 9)
  matrix colnames V = x _cons
  matrix rownames V = x _cons
  ereturn post b V, esample(touse) depname(y)
  ereturn scalar ll = -3.5
  ereturn local cmd "fit"
end
fit
_estimates hold A
ereturn list
display "[" e(cmd) "] A: " A[1] A[5] " label: `: variable label A'"
_estimates dir
return list
_estimates unhold A
ereturn list
gen es = e(sample)
display _b[x] " " es[1] es[6]
capture confirm variable A
display "A after unhold: " (_rc == 0)
* copy: the results stay, a new variable holds the sample
_estimates hold A, copy varname(s1)
ereturn list
display s1[1] s1[6] " label: `: variable label s1'"
capture noisily _estimates hold A
capture noisily _estimates hold B, varname(s1)
capture noisily _estimates unhold B
_estimates drop A
capture confirm variable s1
display "s1 after drop: " (_rc == 0)
* without results: 301 unless nullok
ereturn clear
capture noisily _estimates hold C
_estimates hold C, nullok
_estimates unhold C
display "[" e(cmd) "]"
* 300 holds fill the table; slot 300 is kept for estsystem
forvalues i = 1/300 {
  quietly _estimates hold h`i', nullok
}
capture noisily _estimates hold h301, nullok
_estimates hold sys, nullok estsystem
capture noisily _estimates hold sys2, nullok estsystem
_estimates clear
_estimates dir
* a hold with restore comes back when the program ends; one per program
program define tryit
  _estimates hold inner, restore
  capture noisily _estimates hold inner2, restore nullok
  ereturn clear
  display "inside: [" e(cmd) "]"
end
fit
tryit
display "after: [" e(cmd) "]"
capture noisily _estimates unhold inner
* unhold, not: the mark goes, the hold stays
program define tryit2
  _estimates hold inner, restore
  _estimates unhold inner, not
  capture noisily _estimates unhold inner, not
end
tryit2
display "[" e(cmd) "]"
_estimates dir
_estimates unhold inner
display "[" e(cmd) "]"
* a sample variable that changed is kept under its name, with no e(sample)
_estimates hold D
replace D = 2 in 1
_estimates unhold D
capture drop es
gen es = e(sample)
display "[" e(cmd) "] D: " D[1] " " es[1]
capture noisily ereturn post, esample(D)
* a hold under a temporary name ends with the program that made it
program define temphold
  tempname h
  _estimates hold `h', nullok
  _estimates dir
end
temphold
_estimates dir
display "[" r(names) "]"
* the e() scalars list in the order they were set, also after a hold
program define order3, eclass
  ereturn post
  ereturn scalar one = 1
  ereturn scalar two = 2
  ereturn scalar three = 3
end
order3
local before : e(scalars)
_estimates hold O
_estimates unhold O
display "`before' | `: e(scalars)'"
