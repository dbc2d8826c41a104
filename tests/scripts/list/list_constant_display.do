* the constant block and the listing both in display form, with header blocks
set obs 3
generate str4 a = "ab" + string(_n)
generate int n = _n
generate byte c = 7
list a n c, constant display header(2)
list a n c in 1/2, constant display noheader
list a n c in 1/2, constant display header sum
list a n c in 1/2, constant display
