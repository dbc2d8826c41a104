* count: observations in the in range that satisfy the if condition.
count
display r(N)
set obs 8
generate x = cond(_n == 3, ., mod(_n, 3))
generate g = 1 + (_n > 5)
count
* Missing values are true: x is 0 at observation 6 and missing at 3.
count if x
count if x > 1
count in 2/6 if x < 2
display r(N) "  " _result(1)
* Under by: one count per group, r(N) of the last group.
sort g
by g: count if x
display r(N)
capture noisily count x
capture noisily count, detail
