* ereturn post and repost: what is posted, the checks of b, V and Cns,
* the estimation sample, and the coefficient references that read them.
set obs 10
gen y = _n
gen byte t = _n > 2
program define mk
  args name values rows
  matrix `name' = `values'
  matrix colnames `name' = x _cons
  if "`rows'" != "" matrix rownames `name' = x _cons
end
mk b "(1, 2)"
mk V "(4, 1 \ 1, 9)" rows
ereturn post b V, dof(10) depname(y)
ereturn list
capture confirm matrix b
display "b left behind: " (_rc == 0)
display _b[x] " " _coef[x] " " _se[x] " " _b[_cons] " " _se[_cons]
* the checks, each leaving the matrices in place
matrix b3 = (1, 2, 3)
mk V "(4, 1 \ 1, 9)" rows
capture noisily ereturn post b3 V
matrix Vz = (4, 1 \ 1, 9)
matrix colnames Vz = x z
matrix rownames Vz = x z
mk b "(1, 2)"
capture noisily ereturn post b Vz
mk bm "(1, .)"
capture noisily ereturn post bm V
matrix Cns = (1, 0, .)
capture noisily ereturn post b V Cns
matrix Cns = (1, 0)
capture noisily ereturn post b V Cns
* a variance that is not symmetric is posted as zeros after a warning
mk V "(4, 1 \ 2, 9)" rows
ereturn post b V
matrix VV = e(V)
version 10: matrix list VV
* correlations beyond 1: a tiny excess is repaired, a larger one warns
* (V zeroed) or, with fatal, fails
mk b "(1, 2)"
mk V "(1, 1.00000000005 \ 1.00000000005, 1)" rows
ereturn post b V
matrix VV = e(V)
display el(VV, 1, 2) == 1
mk b "(1, 2)"
mk V "(1, 3 \ 3, 1)" rows
ereturn post b V
matrix VV = e(V)
display el(VV, 1, 2)
mk b "(1, 2)"
mk V "(1, 3 \ 3, 1)" rows
capture noisily ereturn post b V, fatal
* the sample: 0/1 only; a byte variable becomes "(e)" itself
gen e2 = _n
mk b "(1, 2)"
mk V "(4, 1 \ 1, 9)" rows
capture noisily ereturn post b V, esample(e2)
ereturn post b V, esample(t)
capture confirm variable t
display "t still there: " (_rc == 0)
gen es = e(sample)
display es[1] es[2] es[3] es[10]
ereturn list
* without clear, e(N) carries over, rounded
ereturn post, obs(99.6)
display e(N)
program define setn, eclass
  ereturn scalar N = 99.6
end
setn
ereturn post
display e(N)
ereturn post, clear
display "[" e(N) "]"
* repost
mk b "(1, 2)"
capture noisily ereturn repost b = b
program define rep, eclass
  ereturn repost `0'
end
ereturn clear
capture noisily rep b = b
mk b "(1, 2)"
mk V "(4, 1 \ 1, 9)" rows
ereturn post b V
mk b "(5, 6)"
rep b = b
display _b[x]
matrix b3 = (1, 2, 3)
capture noisily rep b = b3
matrix V3 = I(3)
capture noisily rep V = V3
program define sc, rclass
  ereturn scalar a = 1
end
capture noisily sc
* e(b) is listed only by the section form
capture noisily ereturn list b
ereturn list properties
* the old estimates command serves both sets under version control
version 7: estimates hold old
version 7: estimates dir
version 7: estimates unhold old
version 7: estimates list
capture noisily estimates list
* matrix post and matrix repost are ereturn post and ereturn repost
mk b "(1, 2)"
mk V "(4, 1 \ 1, 9)" rows
matrix post b V
display _b[x] " " _se[x]
program define mrep, eclass
  matrix repost `0'
end
mk b "(7, 8)"
mrep b = b
display _b[x] " " _se[x]
