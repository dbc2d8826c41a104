* Messages name a file as it was typed, with the extension added, in
* whatever folder the session works; the dataset's own name (S_FN) and the
* recent-files list keep the absolute path, so that a later save, replace
* finds the file from another folder.
set obs 2
generate x = _n
_label define yn 0 no 1 yes
_label values x yn
mkdir sub
cd sub
save a1
display "$S_FN"
capture noisily save a1
save a1, replace
cd ..
save, replace
save sub/a2, replace
cd sub
postfile h y using pf, replace
post h (1)
postclose h
capture noisily postfile h2 y using pf
fdasave t1, vallabfile(both)
capture noisily fdasave t1
xmlsave x1
capture noisily xmlsave x1
outsheet using o1, replace
outfile using o2
capture noisily outfile using o2
_export_delimited using e1, replace
_label save yn using lbl
quietly log using tr.kmcl, name(tr)
quietly log close tr
log translate tr tr
capture noisily log translate tr tr
capture noisily net from relative/dir
* The readers name the file as typed, too; S_FN stays absolute.
capture noisily use nosuch, clear
capture noisily use lbl.do, clear
use a1, clear
display "$S_FN"
capture noisily _describe zz using a1
capture noisily _describe using nosuch
capture noisily _append using nosuch
sort x
capture noisily _merge x using nosuch
replace x = 1
sort x
save dup
use a1, clear
sort x
_merge x using dup
capture noisily xmluse nosuch, clear
xmluse x1, clear
display "$S_FN"
capture noisily fdause nosuch, clear
capture noisily fdadescribe nosuch
mkdir lone
copy t1.xpt lone/t1.xpt
fdause lone/t1, clear
capture noisily insheet using nosuch, clear
capture noisily infile x using nosuch, clear
capture noisily infix using nosuch, clear
file open fh using d1.dct, write
file write fh "dictionary using gone {" _n "x" _n "}" _n
file close fh
capture noisily infile using d1, clear
file open fh using d2.dct, write
file write fh "infix dictionary using gone {" _n "x 1-1" _n "}" _n
file close fh
capture noisily infix using d2, clear
capture noisily file open fr using nosuch.txt, read
capture noisily do nosuch
capture noisily run nosuch
capture noisily include nosuch
