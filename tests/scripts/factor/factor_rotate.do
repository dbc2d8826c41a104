* Rotation and scoring of the results of factor_cmd8.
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
factor_cmd8 x1-x6, factors(2)
rotate_cmd8
score_cmd8 s1 s2
list s1 s2 in 1/3
rotate_cmd8, promax
factor_cmd8 x1-x6, ml factors(2)
rotate_cmd8
score_cmd8 t1 t2, bartlett norotate
factor_cmd8 x1-x6, pc factors(2)
capture noisily rotate_cmd8
score_cmd8 p1 p2
* one factor: the rotation leaves it as it is
quietly factor_cmd8 x1-x3, ml
rotate_cmd8
* factors() must be above 0, the smallest integer too
quietly factor_cmd8 x1-x6, factors(2)
rotate_cmd8, factors(0)
rotate_cmd8, factors(-2147483648)
