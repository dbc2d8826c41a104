* outfile: fields padded to their format widths and two blanks, lines
* wrapped at 78 columns; wide keeps an observation on one line; comma
* trims the fields (missing values empty, or their codes with missing);
* strings and dates in double quotes; labels in place of values.
set obs 2
forvalues k = 1/10 {
    gen v`k' = `k' + 10 * _n
}
outfile using free
outfile using wide, wide
drop _all
set obs 3
gen str9 s = "ab"
replace s = `"q"x"' in 3
gen str2 t = "cd"
gen double x = _n * 1.5
replace x = .b in 2
replace x = . in 3
gen long day = 21915 + _n
format day %td
format s %-9s
gen byte yn = _n
_label define yn 1 "Yes" 2 "No"
_label values yn yn
outfile using strings
outfile using rjs, rjs
outfile using fjs, fjs
outfile using noquote, noquote nolabel
outfile using comma, comma
outfile using missing, comma missing
outfile s t using together, runtogether
* what is refused
outfile using bad, runtogether
outfile using bad, rjs fjs
outfile using bad, missing
outfile using bad, dictionary comma
outfile using bad, runtogether wide
capture confirm file bad.raw
display _rc
* a dictionary for 30 variables of %9.0g: _newline before the 8th, 15th,
* 22nd and 29th, and the data lines break at the same places
drop _all
set obs 1
forvalues k = 1/30 {
    gen v`k' = `k'
}
_label variable v1 "first one"
outfile using dict30, dictionary
