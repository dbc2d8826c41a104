* xmlsave: the dataset XML form (with legible and dtd) and the spreadsheet
* form, byte for byte; numbers that the forms' formats would not read back
* exactly are written exactly; characters beyond US-ASCII as references.
set obs 10
gen byte b = _n
replace b = .a in 2
gen double d = 0.1
replace d = 1e-30 in 3
replace d = -12345.678 in 4
gen float f = 1/3
gen str8 s = "a&b<c"
replace s = "  lead" in 2
replace s = "caf" + char(195) + char(169) in 3
_label define bl 1 "one" 2 "it's <two>"
_label values b bl
_label variable d "a double"
_label data "the data"
char _dta[note1] "a note & more"
char d[unit] "cm"
sort b d
xmlsave plain in 1/3
xmlsave legible in 1/3, legible dtd
xmlsave sheet in 1/3, doctype(excel)
xmlsave sheetleg in 1/3, doctype(excel) legible
* if keeps 3 of 10: nobs 3, the spreadsheet still counts the in range
xmlsave some if b < 4, legible
xmlsave somesheet if b < 4, doctype(excel)
* the sort list: the leading sort variables that are saved
xmlsave d b using sorted in 1, legible
xmlsave d using sorted2 in 1, legible
* refusals
xmlsave plain
xmlsave plain, doctype(html)
xmlsave plain, replace nosuch
gen strL big = "x"
xmlsave withstrl
xmlsave b using nostrl in 1
capture confirm file withstrl.xml
display _rc
drop big
replace s = "bad" + char(255) in 1
xmlsave badtext in 1
capture confirm file badtext.xml
display _rc
drop _all
xmlsave empty
set obs 0
gen x = 1
xmlsave empty
