* What xmlsave writes, xmluse reads back: values, types, formats, labels,
* value labels, characteristics, the sort list and the dataset label, in
* the plain, legible and DTD forms; the spreadsheet form with firstrow.
set obs 4
gen byte b = _n
replace b = .a in 2
gen int i = -_n * 1000
gen long l = 123456789 * _n
gen float f = _n / 3
gen double d = _n / 7
replace d = 1e-30 in 3
replace d = -2.5e300 in 4
gen str10 s = "a&b<c>" + string(_n)
replace s = "  lead" in 2
replace s = "caf" + char(195) + char(169) in 3
_label define bl 1 "one" 3 "it's <three>"
_label values b bl
_label variable d "a double & more"
_label data "the data"
char _dta[note1] "a note"
char d[unit] "cm & more"
format d %12.4e
format l %12.0gc
sort l
list
foreach form in "" "legible" "legible dtd" {
    xmlsave rt, replace `form'
    drop _all
    _label drop _all
    xmluse rt
    list
    list, nolabel
    _describe
    _label list
    char list
    display "[`c(filename)']" "[$S_FN]" "[`: data label']"
}
* the spreadsheet form: the names row comes back with firstrow
xmlsave sheet, doctype(excel) replace
drop _all
_label drop _all
xmluse sheet, firstrow
list
_describe
xmluse sheet, firstrow clear nocompress allstring
_describe
* Names beyond ASCII are escaped like every other text (the file is
* US-ASCII), a carriage return is written as a reference (a reader would
* turn the byte into a line feed), and a control character, which XML
* cannot hold, is refused like invalid UTF-8; no file is written.
drop _all
_label drop _all
set obs 2
gen double größe = .
replace größe = 1 in 2
gen str10 s = "a" + char(13) + "b"
replace s = "tab" + char(9) + "x" in 2
_label define größel 1 "eins"
_label values größe größel
xmlsave names, replace legible
type names.xml
xmlsave sheetn, doctype(excel) replace
drop _all
_label drop _all
xmluse names
list, nolabel
display strpos(s[1], char(13)) " " strpos(s[2], char(9))
_label list
* the spreadsheet form with a missing number first: the column is numeric,
* settled by its first cell with a value, with or without missing
xmluse sheetn, firstrow clear
_describe
list
display strpos(s[1], char(13))
xmluse sheetn, firstrow missing clear
_describe
list
replace s = "c" + char(1) in 1
capture noisily xmlsave ctl, replace
display _rc
capture noisily xmlsave ctl, doctype(excel) replace
display _rc
capture confirm file ctl.xml
display _rc
