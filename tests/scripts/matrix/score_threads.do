* matrix score on eight threads gives the scores of one thread, for double
* and float sources and targets, missing values, an if() condition and
* replace; the scores are the hand-written sums in column order.
set obs 30000
generate double x1 = mod(_n * 7, 101) / 3
generate float x2 = mod(_n * 13, 97) / 7
replace x1 = . if mod(_n, 1000) == 17
replace x2 = .a if mod(_n, 777) == 5
matrix input b = (0.5, -1.25, 2)
matrix colnames b = x1 x2 _cons
generate double h = 0.5 * x1 + -1.25 * x2 + 2
foreach p in 1 8 {
    quietly set processors `=min(`p', c(processors_max))'
    matrix score double d`p' = b
    matrix score float f`p' = b
    matrix score double c`p' = b if mod(_n, 3) != 0
    generate double r`p' = -1
    matrix score r`p' = b if mod(_n, 5) != 0, replace
}
quietly set processors 1
count if d1 != d8
count if f1 != f8
count if c1 != c8
count if r1 != r8
count if d1 != h
count if f1 != float(h)
count if missing(d1)
count if missing(c1)
count if r1 == -1
