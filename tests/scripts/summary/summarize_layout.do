* The table of summarize: header, rule and rows without weights, with
* analytic and importance weights (a Weight column) and with frequency
* weights (Obs is the weighted count); separators; value formats; a string
* variable, an empty sample and meanonly; rows of factor variables and of
* time-series operators; long names; the by prefix.
set obs 12
generate t = _n
generate x = mod(_n * 7, 11) + 0.5
generate y = _n * 1000
generate w = mod(_n, 3) + 1
generate str4 s = "a"
generate g = mod(_n, 3) + 1
generate averyveryverylongname = 1
summarize x y
summarize x y [aw=w]
summarize x y [iw=w]
summarize x y [fw=w]
summarize x y, nocommas
summarize x [w=w]
* separators: a rule before rows 3, 6 ...; none at all
summarize t x y w g t x, separator(3)
summarize t x y w g t x, separator(0)
* value formats: f and g keep their decimals at width 9, e does not
format x %10.2f
summarize x, format
format x %10.2e
summarize x, format
format y %ty
replace y = 1990 + _n
summarize y, format
format y %td
summarize y, format
* left-justified and centred date formats are date formats too: the
* standard deviation is a number
foreach f in %-td %~td %~tdDD/NN/CCYY {
    format y `f'
    summarize y, format
}
* a string variable, an empty sample and meanonly
summarize s
return list
summarize x if x > 100
return list
summarize x, meanonly
return list
quietly summarize x
return list
* factor variables, interactions and time-series operators
summarize i.g
summarize i.g, baselevels
summarize i.g#c.x
summarize ib2.g x
* a factor after a plain variable, whose base level is not shown, keeps its header
summarize x i.g
char _dta[_TStvar] t
char _dta[_TSdelta] 1
sort t
summarize x L.x D.x L2.x
summarize averyveryverylongname
bysort g: summarize x
