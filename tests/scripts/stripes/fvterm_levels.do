* A factor-variable term in an expression selects the observations whose
* factor value truncates to the level: values just below, at and above a
* level, around zero on both sides, huge values, and missing values of
* either part (the term is then missing). Checked against trunc() and
* listed.
input double g
1.999999999
2
2.5
2.9999999999999996
3
-0
0.5
-0.5
-1
.
.a
1
0
0.9999999999999999
-0.9999999999999999
1e300
end
generate double x = _n + 0.25
replace x = . in 3
replace x = 1e307 in 2
generate double w2 = 2.g#c.x
generate double w0 = 0.g#c.x
generate double w1 = 1.g#c.x#c.x
generate double r2 = cond(missing(g) | missing(x), ., cond(trunc(g) == 2, x, 0))
generate double r0 = cond(missing(g) | missing(x), ., cond(trunc(g) == 0, x, 0))
generate double r1 = cond(missing(g) | missing(x), ., cond(trunc(g) == 1, cond(abs(x * x) < ., x * x, .), 0))
count if w2 != r2 | w0 != r0 | w1 != r1
list g x w2 w0 w1
