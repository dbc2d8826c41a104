* The coefficient table of matrix mlout through the shared printer: t with
* e(df_r) and z without it, the confidence level with a decimal point or
* comma, eform, dropped and base rows, a huge t, equations, and first,
* plus and neq().
program define mkpost
  args dof
  matrix b = (1.5, -2.25, 0, 30000, 10)
  matrix colnames b = x1 x2 x3 x4 _cons
  matrix V = (0.25, 0, 0, 0, 0 \ 0, 0.04, 0, 0, 0 \ 0, 0, 0, 0, 0 \ 0, 0, 0, 1e-4, 0 \ 0, 0, 0, 0, 4)
  matrix colnames V = x1 x2 x3 x4 _cons
  matrix rownames V = x1 x2 x3 x4 _cons
  ereturn clear
  ereturn post b V, depname(y) obs(50) `dof'
end
mkpost dof(47)
matrix mlout
mkpost
matrix mlout, level(99.5)
set dp comma
matrix mlout, level(99.5)
set dp period
matrix mlout, eform(OR)
matrix b = (800, 1)
matrix colnames b = x _cons
matrix V = (1, 0 \ 0, 1)
matrix colnames V = x _cons
matrix rownames V = x _cons
ereturn post b V, depname(y)
matrix mlout, eform(exp(b))
* Factor levels: the base level reads (base).
set obs 4
generate g = mod(_n, 2)
matrix b = (0, 1.5, 2)
matrix colnames b = 0b.g 1.g _cons
matrix V = (0, 0, 0 \ 0, 1, 0 \ 0, 0, 1)
matrix colnames V = 0b.g 1.g _cons
matrix rownames V = 0b.g 1.g _cons
ereturn post b V, depname(y)
matrix mlout
* Equations: each with its line; first; neq(); plus.
matrix b = (1, 2, 3, 4)
matrix colnames b = eq1:x eq1:_cons eq2:x eq2:_cons
matrix V = I(4)
matrix colnames V = eq1:x eq1:_cons eq2:x eq2:_cons
matrix rownames V = eq1:x eq1:_cons eq2:x eq2:_cons
ereturn post b V
matrix mlout
matrix mlout, first
matrix mlout, neq(1) plus
* Without V only the coefficients are shown.
matrix b = (1, 2)
matrix colnames b = x _cons
ereturn post b, depname(y)
matrix mlout
display r(N) "|" _result(1) "|" _result(5)
