* Median bands and cubic splines made from the current serset.
drop _all
set obs 10
gen y = _n
gen x = _n
gen w = 1
replace w = 0 in 10
serset create y x w
serset create_xmedians y x, bands(2) xmin(1) xmax(10)
display r(N) " " r(k) " `: serset varnames' `: serset type 1'"
forvalues i = 1/2 {
    display serset(1, `i') " " serset(2, `i')
}
* A weight of 0 passes the observation over: band 2 now holds 6 to 9.
serset 0
serset create_xmedians y x w, bands(2) xmin(1) xmax(10)
display serset(1, 2) " " serset(2, 2)
* Four points in one band with y 1, 2, 3, 10: the median is the mean of
* the middle two.
drop _all
input y x
1 1
2 2
3 3
10 4
end
serset create y x
serset create_xmedians y x, bands(1)
display r(N) " " serset(1, 1) " " serset(2, 1)
* logx with xmin 0 gives no observations; a value at or below 0 has no
* logarithm and is passed over under logy.
serset 0
serset create_xmedians y x, logx xmin(0)
display r(N)
drop _all
input y x
-5 1
1 2
3 3
end
serset create y x
serset create_xmedians y x, logy bands(1)
display r(N) " " exp(serset(1, 1)) " " serset(2, 1)
foreach o in "bands(0)" "bands(201)" "bands(1.5)" "xmin(a)" "nosuch" {
    capture noisily serset create_xmedians y x, `o'
    display _rc
}
capture noisily serset create_xmedians y nosuch
display _rc
* The natural cubic spline through (0,0) (1,1) (2,0) with one point
* between knots.
drop _all
input y x
0 0
1 1
0 2
end
serset create y x
serset create_cspline y x, n(1)
display r(N)
forvalues i = 1/5 {
    display serset(2, `i') " " serset(1, `i')
}
* Equal neighbouring knots leave the spline undefined: missing, never NaN.
drop _all
input y x
0 0
1 1
2 1
0 2
end
serset create y x
serset create_cspline y x, n(1)
display r(N) " " serset(1, 4) " " (serset(1, 4) >= .)
* A missing x leaves the observation out of the knots.
drop _all
input y x
0 0
5 .
1 1
end
serset create y x, omitnothing
serset create_cspline y x
display r(N) " " serset(1, 2) " " serset(2, 2)
foreach o in "n(0)" "n(301)" "n(2.5)" {
    capture noisily serset create_cspline y x, `o'
    display _rc
}
drop _all
set obs 201
gen y = _n
gen x = _n
replace x = . in 5
serset create y x, omitnothing
capture noisily serset create_cspline y x
display _rc
serset clear
capture noisily serset create_cspline y x
display _rc
capture noisily serset create_xmedians y x
display _rc
