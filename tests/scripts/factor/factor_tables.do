* The layout of factor_cmd8's tables: two eigenvector tables for seven
* variables, the uniqueness column beside four factors or alone after six,
* names cut with "~", the means table, notableout, the iteration count in
* the title, and the replay.
set obs 40
generate double n = _n
generate double f1 = mod(n * 7, 11) - 5
generate double f2 = mod(n * 5, 13) - 6
generate double x1 = f1 + (mod(n * 3, 7) - 3) / 2
generate double x2 = f1 + f2 / 4 + (mod(n * 11, 5) - 2)
generate double x3 = f1 / 2 + (mod(n * 13, 9) - 4) / 2
generate double x4 = f2 + (mod(n * 17, 7) - 3)
generate double x5 = f2 + f1 / 4 + (mod(n * 19, 11) - 5) / 2
generate double x6 = f2 / 2 + (mod(n * 23, 5) - 2)
generate double a_long_variable_name = x3 + (mod(n * 29, 3) - 1) / 4
factor_cmd8 x1-x6 a_long_variable_name, pc
factor_cmd8 x1-x6, factors(4)
factor_cmd8 x1-x6 a_long_variable_name, pcf factors(6) mineigen(.00001)
factor_cmd8
factor_cmd8 x1-x6, ipf factors(2) citerate(0)
factor_cmd8 x1-x6, ipf factors(2) citerate(1) notableout
return list
factor_cmd8 x1 x2 x3, pc noconstant covariance means
factor_cmd8
