* A new variable's cells that generate does not compute hold missing values,
* also where the memory held the cells of variables dropped before; a
* generate that fails leaves no variable behind.
set obs 6
generate double id = _n
generate double a = _n * 10
generate double b = _n * 100
drop a b
generate double z = 1 in 2/3
generate double w = _n * 2 if _n > 4
generate double k = 5 * 2 + 1
display z[1] " " z[2] " " z[3] " " z[4] " " z[5] " " z[6]
display w[1] " " w[4] " " w[5] " " w[6] " " k[1] " " k[6]
generate double v = z + "x"
generate double v = k / 2 in 1/5
display v[1] " " v[5] " " v[6]
* Many observations over eight threads: the same rules.
quietly set processors `=min(8, c(processors_max))'
set obs 300000
replace id = _n
replace k = 11
generate double t = _n * 7
drop t
generate double m = k * 2 in 2/299999
generate double p = m + 1
generate double q = id * 2 + 1
generate long mm = sum(missing(m))
generate long m22 = sum(m == 22)
generate long p23 = sum(p == 23)
generate long qok = sum(q == id * 2 + 1)
display m[1] " " m[2] " " m[_N]
display mm[_N] " " m22[_N] " " p23[_N] " " qok[_N]
* Programs the block evaluator does not take (function calls) over new
* cells where dropped variables were: the same.
drop m p q mm m22 p23 qok
generate double a = _n * 10
generate double b = _n * 100
drop a b
generate double u = length("abc") if _n > 4
generate long u2 = strpos(string(_n), "2")
generate str3 u3 = substr("abcdef", _n, 1) if _n != 3
display u[1] " " u[4] " " u[5] " " u[6] " " u2[1] " " u2[2] " " u3[1] "|" u3[3] "|" u3[6] "|" u3[7]
