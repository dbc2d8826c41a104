* fdause and fdadescribe over transport files written by another writer:
* SAS formats to display formats and value-label names, the value labels
* of formats.xpf, three members, and every corruption point.
fdause kinds
_describe
list, nolabel
fdause good/kinds, clear
list
_label list
* the formats file under its upper-case name
fdause upper/kinds, clear
_label list
fdause upper/kinds, clear novallabels
_label list
_describe
* refused formats files
fdause split/kinds, clear
fdause bigb/kinds, clear
fdause range/kinds, clear
fdause type/kinds, clear
* members by name, in any case; names of 9 characters are refused
fdadescribe three
display r(n_members) " [" "`r(members)'" "] " r(N) " " r(k) " " r(size)
fdadescribe three, member(Second)
display r(N)
* the counts are ordinary results: a plain return list shows them
quietly fdadescribe three
return list
quietly fdadescribe three, member(Second)
return list
fdause three, clear member(THIRD)
display length(s) " " _N
fdause three, clear member(fourth)
fdause three, clear member(toolongname)
* blank observations: the one that ends the last record is padding
fdause blanks, clear
display _N
* a string variable with a value label
fdause strfmt, clear
fdause strfmt, clear novallabels
list
* missing-value codes; another one-byte pattern is read as "."
fdause codes, clear
list
* corrupted files
fdause point1, clear
fdause point2, clear
fdause point3, clear
fdause point4, clear
fdause point5, clear
fdause point6, clear
fdause point7, clear
fdause point8, clear
fdause point9, clear
fdause point10, clear
fdause notxpt, clear
fdause short, clear
fdause cut, clear
display _N
fdause empty, clear
fdadescribe empty
fdause huge, clear
* data in memory that changed
drop _all
set obs 1
gen z = 1
fdause kinds
fdause kinds, replace
display _N
* a failed fdause of an existing file, at any point, leaves the dataset in
* memory as it was: values, labels, characteristics, name and changed flag
generate z = _n
_label define kl 1 "one"
_label values z kl
char z[note] "kept"
_label data "In memory"
_datasignature
local sig "`r(datasignature)'"
foreach f in point1 point4 point8 point10 notxpt short cut empty huge split/kinds {
  capture fdause `f', clear
  display "`f': " _rc
  _datasignature
  assert "`r(datasignature)'" == "`sig'"
}
_describe
_label list
char list
display c(changed) " $S_FN"
