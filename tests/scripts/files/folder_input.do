* A folder named where a file is read is refused at the open with the
* readers' message, and nothing else changes; a Kavu string repeated past
* the longest string is an error.
clear
set obs 3
gen x = _n
_datasignature
capture mkdir fold_in
capture noisily translate fold_in out_fold.txt, translator(kmcl2txt)
display _rc
capture confirm file out_fold.txt
display _rc
capture type fold_in
display _rc
capture noisily file open h using fold_in, read
display _rc
capture file close h
kavu: fopen("fold_in", "r")
kavu: _fopen("fold_in", "r")
kavu: "x" * 2147483648
kavu: "x" * 1e300
kavu: "" * 2147483648
kavu: strlen("ab" * 3)
_datasignature
rmdir fold_in
