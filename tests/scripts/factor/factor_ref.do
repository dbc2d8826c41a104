* factor_cmd8 against numpy and factanal (tests/ref/factor_ref.py): the
* eigenvalues of pc, pf and pcf, and the likelihood results of ml.
quietly run factor_ref.values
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
program define check
  args ref
  matrix got = (r(lambda1), r(lambda2), r(lambda3), r(lambda4), r(lambda5), r(lambda6))
  display "`ref' " (mreldif(got, `ref') < 1e-10)
end
factor_cmd8 x1-x6, pc
check ref_pc_ev
factor_cmd8 x1-x6
check ref_pf_ev
return list
factor_cmd8 x1-x6, pcf
check ref_pcf_ev
factor_cmd8 x1-x6, pcf mineigen(0)
display r(k_f)
factor_cmd8 x1-x6, ml factors(2)
return list
matrix got = (r(ll), r(ll_0), r(chi2_0), r(df_0), r(chi2_1), r(df_1), chi2tail(r(df_0), r(chi2_0)), chi2tail(r(df_1), r(chi2_1)))
display "ref_ml " (mreldif(got, ref_ml) < 1e-6)
display _result(1) " " _result(2) " " (reldif(_result(3), r(chi2_0)) < 1e-12) " " _result(4) " " (reldif(_result(5), r(chi2_1)) < 1e-12) " " _result(6)
* Where the variables lie does not move the analysis: shifted by 1e4 and
* 1e7 (exactly, the values are quarters) every method gives the
* reference's eigenvalues and likelihood.
foreach s in 1e4 1e7 {
  forvalues j = 1/6 {
    generate double z`j' = x`j' + `s'
  }
  quietly factor_cmd8 z1-z6, pc
  check ref_pc_ev
  quietly factor_cmd8 z1-z6
  check ref_pf_ev
  quietly factor_cmd8 z1-z6, pcf
  check ref_pcf_ev
  quietly factor_cmd8 z1-z6, ml factors(2)
  matrix got = (r(ll), r(ll_0), r(chi2_0), r(df_0), r(chi2_1), r(df_1), chi2tail(r(df_0), r(chi2_0)), chi2tail(r(df_1), r(chi2_1)))
  display "`s' ref_ml " (mreldif(got, ref_ml) < 1e-6)
  drop z*
}
