* What the writers write, the readers read back: insheet reads outsheet's
* and _export_delimited's files, infile reads outfile's (with its
* dictionary too).
set obs 3
gen id = _n
gen double x = _n / 8
replace x = -2.5e-3 in 3
gen str8 s = "w" + string(_n)
replace s = "two word" in 2
gen byte g = _n
replace g = .a in 3
_label define yn 1 "one"
_label values g yn
_label variable x "the x"
list, nolabel
outsheet using sheet, nolabel
_export_delimited using export, nolabel
outfile using free, nolabel
outfile using dict, dictionary nolabel
outfile using comma, comma missing nolabel
drop _all
insheet using sheet.out
list
drop _all
insheet using export.csv, comma
list
drop _all
infile id x str8 s g using free.raw
list
drop _all
infile using dict.dct
list, nolabel
_describe
drop _all
infile id x str8 s g using comma.raw
list
