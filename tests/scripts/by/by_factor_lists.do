* Under by, every group fits the factor-variable list the first group
* parsed, also after a command whose clean-up frees its own lists: each
* group's fit equals the fit of that group alone.
set obs 24
generate g = 1 + (_n > 12)
generate a = 1 + mod(_n, 3)
generate x = mod(7 * _n, 11) / 4
generate y = max(0, x - 1 + a / 2 + mod(5 * _n, 7) / 3 - 1)
sort g
quietly by g: _tobit y i.a x, ll(0)
matrix list e(b), format(%9.6f)
matrix by2 = e(b)
quietly _tobit y i.a x if g == 2, ll(0)
display ("`: colfullnames by2'" == "`: colfullnames e(b)'")
matrix if2 = e(b)
display mreldif(by2, if2) < 1e-12
