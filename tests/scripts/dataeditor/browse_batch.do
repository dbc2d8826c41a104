* In batch mode browse and edit open nothing: the note before any argument
* is read, return code 0, and the data as they were.
set obs 3
generate x = _n
browse
display _rc
br
ed x
capture noisily edit nosuch, badopt
display _rc
display _N " " x[3]
