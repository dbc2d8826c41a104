* A byte-order mark at the start of a UTF-8 file belongs to no value:
* every reader of text data starts after it.
infile x y using bom.raw
list
infile x y using bom.raw, clear pipe
list
infile x y using bom.raw, clear byvariable(2)
list
infile x y using bomcomma.raw, clear
list
infile str4 s y using bom.raw, clear
list
di length(s[1])
* large enough to be read in chunks
infile x y using big.raw, clear
di _N " " x[1] " " y[1] " " x[_N] " " y[_N]
count if missing(x) | missing(y)
infix a 1 b 2 using bx.raw, clear
list
infix str2 s 1-2 using bx.raw, clear
list
di length(s[1])
* a dictionary with the mark, its data after it or in a file with one
infile using bd.dct, clear
list
infile using bn.dct, clear
list
infile using bd.dct, clear using(bx.raw)
list
infix using bi.dct, clear
list
* from pipes
infile x y using pipe3, clear
list
infile x y using pipe4, clear pipe
list
infix a 1 b 2 using pipe5, clear
list
infix using bp, clear
list
infile using pipe7, clear
list
* a mark inside a line is data
infile x y using inside.raw, clear
list
