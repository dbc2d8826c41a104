* Coefficient references after ereturn post: names, abbreviations,
* standard errors, equations and the answers when nothing is found.
display _b[x]
set obs 3
matrix b = (1, 2)
matrix colnames b = xlong _cons
matrix V = (4, -1 \ -1, 9)
matrix colnames V = xlong _cons
matrix rownames V = xlong _cons
ereturn post b V
display _b[xlong] " " _coef[xlong] " " _se[xlong] " " _b[_cons] " " _se[_cons]
display _b[xl]
set varabbrev off
display _b[xl]
set varabbrev on
display _b[nope]
display _b[]
matrix b = (1, 2, 3, 4)
matrix colnames b = eq1:x eq1:_cons eq2:x eq2:_cons
matrix V = I(4)
matrix colnames V = eq1:x eq1:_cons eq2:x eq2:_cons
matrix rownames V = eq1:x eq1:_cons eq2:x eq2:_cons
ereturn post b V
display _b[eq2:x] " " [eq2]_b[x] " " [eq2]x " " _b[x] " " [eq1]_se[x]
display _b[eq3:x]
version 14: display _b[eq3:x]
display [eq3]_b[x]
ereturn clear
display _b[x]
