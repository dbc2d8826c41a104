* The report of summarize, detail: x = 1 .. 5 line for line; one
* observation; two observations; a constant; frequency weights 2 and 3 on
* 10 and 20; no observations; a label over 50 bytes in centred lines and a
* word longer than 50 bytes; a date format; a time-series operator; r().
set obs 5
generate x = _n
summarize x, detail
return list
display _result(7) " " _result(10) " " _result(14) " " _result(15) " " _result(16) " " _result(17)
summarize x in 3, detail
summarize x in 2/3, detail
generate c = 7
summarize c, detail
display r(Var) " " r(sd) " [" r(skewness) "] [" r(kurtosis) "]"
generate v = cond(_n == 1, 10, 20) in 1/2
generate f = cond(_n == 1, 2, 3) in 1/2
summarize v [fw=f], detail
summarize v [aw=f], detail
summarize x if x > 10, detail
return list
_label variable x "A label for the variable x that goes on for rather more than fifty bytes"
summarize x, detail
_label variable x "Averyveryveryveryveryveryveryveryveryveryverylongwordofsixty bytes"
summarize x, detail
format x %td
summarize x, detail format
* the standard deviation, variance, skewness and kurtosis of a left-justified
* or centred date format are numbers as well
foreach f in %-td %~td {
    format x `f'
    summarize x, detail format
}
format x %td
generate t = _n
char _dta[_TStvar] t
char _dta[_TSdelta] 1
sort t
summarize D.x, detail
generate g = _n > 2
summarize i.g, detail
quietly summarize x, detail
display r(p50) " " r(N)
