* expr_query: the result kind and the variables an expression uses.
set obs 3
generate x = 1
generate y = 2
generate s = "a"
expr_query 1 + 2
display "[" r(type) "] [" r(varnames) "]"
expr_query = y + x*y + x
display "[" r(type) "] [" r(varnames) "]"
expr_query s + "b"
display "[" r(type) "] [" r(varnames) "]"
expr_query nosuch + 1
expr_query
expr_query 1, opt
expr_query 1 if x
version 7: expr_query 1
* Operated and factor-variable terms are listed as terms, apart from the
* variables used plainly.
generate t = _n
generate g = _n
tsset t
expr_query L.y + 2.g
display "[" r(varnames) "] [" r(tsvarlist) "] [" r(fvvarlist) "]"
expr_query L.y + 1.g#c.x + y
display "[" r(varnames) "] [" r(tsvarlist) "] [" r(fvvarlist) "]"
