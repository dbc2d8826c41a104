* generate and replace under by give the same results with one and with
* eight processors; 3,000 observations in groups of 7 take the parallel path
set obs 3000
generate long g = int((_n - 1) / 7)
generate x = _n * 37 - 101 * int(_n * 37 / 101)
replace x = . if x == 5
quietly set processors 1
bysort g: generate double m1 = sum(x)
by g: generate double c1 = x[_N] * 1000 + _n * 10 + _N
by g: generate double k1 = x[_n - 1] if x > 50
by g: replace c1 = c1 + m1[1] if _n > 2
quietly set processors `=min(8, c(processors_max))'
by g: generate double m8 = sum(x)
by g: generate double c8 = x[_N] * 1000 + _n * 10 + _N
by g: generate double k8 = x[_n - 1] if x > 50
by g: replace c8 = c8 + m8[1] if _n > 2
quietly set processors 1
generate double differ = sum((m1 != m8) + (c1 != c8) + (k1 != k8))
display differ[_N]
list g x m1 c1 k1 in 1/9, sepby(g)
list g x m8 c8 k8 in 2990/3000, sepby(g)
