* xmluse and the counts a spreadsheet declares: the dataset grows with the
* rows the file holds, so that a count its rows do not back costs nothing
* before the load fails; a sound file still gets every declared row, the
* ones it does not write as empty observations; an ss:Index far past the
* variables skips at once.
set max_memory 64m
capture noisily xmluse overstated, clear
display _rc " " _N " " c(k)
xmluse trailing, clear firstrow
list, nolabel
_describe
xmluse trailing, clear firstrow nocompress
list, nolabel
_describe
capture noisily xmluse trailing, clear
display _rc " " _N " " c(k)
xmluse trailing_many, clear
display _N " " c(k)
list in 1/2
count if var1 == "" & missing(var2)
_describe
drop _all
set max_memory .
capture noisily xmluse farindex, clear
display _rc " " _N " " c(k)
xmluse farindex_first, clear cells(A1:B2)
list
drop _all
capture noisily xmluse farindex_first, clear
display _rc " " _N " " c(k)
