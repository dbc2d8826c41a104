* outsheet: tab-separated with a line of names by default, numbers in their
* display formats without thousands separators, strings and labels in
* double quotes (quotes inside left as they are), "." as an empty field.
set obs 4
gen double x = _n + 0.14159
gen long n = 12345 * _n
gen str6 s = "a" + string(_n)
replace s = `"say "hi""' in 2
replace s = "  lead" in 3
gen byte yn = mod(_n, 2)
replace yn = .a in 3
replace yn = . in 4
_label define yesno 1 "Yes" 0 "No"
_label values yn yesno
format x %9.2f
format n %9.0gc
outsheet using plain
outsheet x s using bare, nonames noquote
outsheet using comma, comma nolabel
outsheet n yn using semi, delimiter(";")
* a delimiter of more than one character counts as none
outsheet using semi2, delim(";;")
outsheet using semi2 in 1/2, delim(";") replace
* what is refused leaves no file, or the old one as it was
outsheet using refused, comma delimiter(";")
capture confirm file refused.out
display _rc
outsheet using plain
outsheet using plain, nosuch
outsheet x using plain, replace nonames noquote delim(,) foo
* a strL contributes at most 2,045 bytes
gen strL big = 3000 * "z" in 1
outsheet big using longstrl if _n == 1, nonames noquote
