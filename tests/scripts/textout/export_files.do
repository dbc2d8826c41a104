* _export_delimited: doubles with %18.17g, floats with %18.8g, integers
* with %18.0g, dates as dates; strings quoted only when they hold the
* delimiter, a double quote (doubled) or a line end; labels in place of
* labelled values.
set obs 4
gen double d = _n / 3
gen float f = _n / 3
gen int i = 42 * _n
gen long day = 21915 + _n
format day %td
gen str12 s = "plain"
replace s = "a,b" in 2
replace s = `"say "hi""' in 3
replace s = "two" + char(10) + "lines" in 4
gen byte yn = _n - 2
replace yn = .a in 4
_label define yn 1 "Yes" 0 "No" -1 "x,y"
_label values yn yn
format d %9.2fc
_export_delimited using default
_export_delimited using nolabel, nolabel
_export_delimited d day using datafmt, datafmt
_export_delimited s using always, quote
_export_delimited s using never, noquote
* both given: quote wins
_export_delimited s using both, noquote quote
_export_delimited s using nodouble, noexceldquotes
_export_delimited s yn using tabs, tab nonames
_export_delimited s i using pipe in 2/3, delimiter("|")
* refused before any file is made
_export_delimited using bad, comma delimiter(";")
_export_delimited using bad, tab delimiter(";")
_export_delimited using bad, tab comma
_export_delimited using bad, nosuch
capture confirm file bad.csv
display _rc
_export_delimited using default
* the decimal point is a period whatever the dp setting, which is kept
set dp comma
_export_delimited d f using dpcomma in 1/2
outsheet d f using dpcomma in 1/2
outfile d f using dpcomma in 1/2
display 1.5
set dp period
* a centred or left-justified date format writes dates too; %tg is a number
gen long cday = 21915 + _n
format cday %~td
gen long lday = cday
format lday %-td
gen double g = 21915.25 + _n
format g %tg
_export_delimited cday lday g using centred in 1/2
