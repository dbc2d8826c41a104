* header lines of factor-variable columns whose labels take several lines
set obs 4
generate byte averylongname = mod(_n,2)
generate byte anotherlongone = _n>2
generate x = _n
tsset x
list x L.x i.averylongname#i.anotherlongone in 2/3
list x i.averylongname#i.anotherlongone in 2, display
list x i.averylongname in 2/3
