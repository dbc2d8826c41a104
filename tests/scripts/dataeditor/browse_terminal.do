* Without a Data Editor the arguments of browse and edit are still read:
* a mistyped name or option is reported; well-formed ones get the note.
set obs 3
generate x = _n
generate str3 s = "a"
capture noisily browse nosuch
display _rc
capture noisily edit x, badopt
display _rc
capture noisily browse x s if x > 1 in 2/3, nolabel
display _rc
capture noisily browse x, label
display _rc
edit
display _N " " x[3]
