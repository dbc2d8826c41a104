* Maximum-likelihood factor analysis: three variables allow one factor and
* leave no degrees of freedom; without factors() a run that needs more than
* 25 iterations lowers the number and starts again; verification runs;
* random starting values from one seed; the replay.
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
factor_cmd8 x1 x2 x4, ml
display r(df_1) " " r(k_f)
* The free parameters of m factors number pm - m(m-1)/2: the test against
* no factors and the one against more add up to the p(p-1)/2 of the
* independence test.
forvalues m = 1/3 {
  quietly factor_cmd8 x1-x6, ml factors(`m')
  display "`m': " r(df_0) " + " r(df_1) " = " r(df_0) + r(df_1)
}
factor_cmd8 x1-x6, ml factors(2) protect(2)
display r(protect_multiple) " " r(ll)
set seed_kiss32 1
factor_cmd8 x1-x6, ml factors(1) protect(6) nolog notableout
display r(protect_multiple)
set seed_kiss32 20
quietly factor_cmd8 x1-x6, ml factors(2) random
scalar ll1 = r(ll)
set seed_kiss32 20
quietly factor_cmd8 x1-x6, ml factors(2) random
display (r(ll) == ll1) " " (reldif(r(ll), -12.2698145) < 1e-7)
factor_cmd8 x1-x6, ml factors(2) nolog notableout
factor_cmd8
* the slow three-factor case
replace x1 = f1 + (mod(n * 19, 7) - 3) / 2
replace x2 = f1 + f2 / 4 + (mod(n * 27, 5) - 2)
replace x3 = f1 / 2 + (mod(n * 13, 25) - 4) / 2
replace x5 = f2 + f1 / 4 + (mod(n * 51, 11) - 5) / 2
replace x6 = f2 / 2 + (mod(n * 23, 21) - 2)
factor_cmd8 x1-x6, ml
