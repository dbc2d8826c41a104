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
