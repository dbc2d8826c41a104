* Equation names with blanks, as a value label gives an outcome's equation:
* each name heads its rows whole, and the legend names each coefficient
* by its full name.
set linesize 100
matrix b = (1.5, -2, .25, 3)
matrix colnames b = x _cons x _cons
matrix coleq b = "strongly agree" "strongly agree" "not at all" "not at all"
matrix V = I(4)
matrix colnames V = x _cons x _cons
matrix coleq V = "strongly agree" "strongly agree" "not at all" "not at all"
matrix rownames V = x _cons x _cons
matrix roweq V = "strongly agree" "strongly agree" "not at all" "not at all"
ereturn post b V, clear
ereturn display
ereturn display, coeflegend
set linesize 79
ereturn display
