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
