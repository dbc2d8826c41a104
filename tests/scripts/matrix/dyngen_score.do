* dyngen score reads the coefficients' column names: a variable per
* column, _cons adding the coefficient, equation() choosing one block
set obs 4
generate x = _n
generate z = 0
matrix input b = (2, 10)
matrix colnames b = x _cons
dyngen {
    score z = b
}
list
matrix input c = (1, 2, 3)
matrix colnames c = y:x y:x2 q:_cons
dyngen {
    score z = c, equation(q)
}
list
matrix colnames b = x nosuch
dyngen {
    score z = b
}
