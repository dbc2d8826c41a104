* tabdisp: one-, two- and three-variable tables of cell values with
* totals, missing, concise, center, left, by() and markdown; value-labelled
* and string dimensions; a format.
input str8 region year q sales cost
"North" 2001 1 10 3
"North" 2001 2 11.5 4
"North" 2002 1 12.25 .
"South" 2001 1 7 2
"South" 2002 2 8.125 .b
"" 2002 2 100 9
end
_label define ql 1 "first" 2 "second"
_label values q ql
tabdisp region, cellvar(sales)
tabdisp region, cellvar(sales cost) totals
tabdisp region, cellvar(sales cost) missing
tabdisp region, cellvar(sales) center
tabdisp region year, cellvar(sales)
tabdisp region year, cellvar(sales cost) missing
tabdisp q year, cellvar(sales)
tabdisp q year, cellvar(sales) left
tabdisp region year q, cellvar(sales) totals
tabdisp year q, cellvar(sales) by(region)
tabdisp year q, cellvar(sales) by(region) concise
tabdisp region, cellvar(sales) format(%6.2f)
tabdisp region year, cellvar(sales) markdown
tabdisp region, cellvar(sales cost) markdown
* the total level of a numeric variable: "." last, or ".z" with dotz
generate t = year
replace t = . in 6
replace t = .z in 5
replace t = .a in 4
tabdisp t, cellvar(sales)
tabdisp t, cellvar(sales) totals
tabdisp t, cellvar(sales) dotz
tabdisp t, cellvar(sales) dotz totals
* a date cell variable keeps its date format, or its kind at the column's
* width, whatever the format's justification
generate g = _n in 1/2
generate d = 14610 + _n in 1/2
foreach f in %td %-td %~td {
    format d `f'
    tabdisp g if g < ., cellvar(d) format(%9.2f)
}
foreach f in %tdDayname_dd_Month_CCYY %~tdDayname_dd_Month_CCYY {
    format d `f'
    tabdisp g if g < ., cellvar(d)
}
