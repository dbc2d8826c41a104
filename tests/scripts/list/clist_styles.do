* clist: the table style when the line fits, else the display style;
* observation numbers take at least three digits.
program label
    _label `0'
end
set obs 3
generate x = _n
generate str20 s = "short"
replace s = "a string longer than twelve" in 2
generate strL l = "strL value"
generate float f = 1.5
generate long id = 1000*_n
format id %-9.0g
label define yn 1 "yes" 2 "no"
label values x yn
clist
* without the observation column the names start in the first column, over
* the values
clist, noobs
clist, nolabel noheader
clist if x > 1, doublespace
clist in 2, display
clist in 2, display noheader noobs
clist x s, display
clist, nodisplay nolabel
* many variables switch to the display style by themselves
generate a = 1
generate b = 2
generate c = 3
generate d = 4
generate e = 5
clist in 1
clist in 1, nodisplay
* 999 observations take three digits, 1,000 take four
set obs 1000
clist x in 998/999
clist x in 999/1000
* under by, one listing per group
drop _all
set obs 4
generate g = _n > 2
generate x = _n
bysort g: clist
* time-series operators: in the names of the header, on a line of their
* own when a name and its operator do not fit the column, and above the
* entries of the display style
drop _all
set obs 4
generate t = _n
generate x = 10 * _n
generate averylongname = _n
sort t
char _dta[_TStvar] t
clist x L.x D.x
clist L12D.averylongname x
clist L.x x in 4, display
* refusals
clist x, foo
clist nothere
clist x [fw=x]
