* Wald tests against numpy and scipy (tests/ref/wald_ref.py): F and
* chi-squared forms, term lists, linear equations and two equations.
run test_wald_ref.values
program define post_ref, eclass
  args b V dof
  matrix colnames `b' = $names1
  matrix colnames `V' = $names1
  matrix rownames `V' = $names1
  * clear: a later post would keep the e(df_r) of an earlier one
  if "`dof'" != "" ereturn post `b' `V', dof(`dof') clear
  else ereturn post `b' `V', clear
end
program define check
  args stat ref pref
  display "`stat' " (reldif(r(`stat'), scalar(`ref')) < 1e-12) " p " (reldif(r(p), scalar(`pref')) < 1e-10)
end
foreach form in F chi2 {
  matrix b = b1
  matrix V = V1
  if "`form'" == "F" post_ref b V `=df1'
  else post_ref b V
  quietly _test x1 x2
  check `form' `form'_terms p`form'_terms
  quietly _test x1 + 2*x2 = 1.5
  check `form' `form'_sum p`form'_sum
  quietly _test x3 = _cons
  check `form' `form'_cons p`form'_cons
}
matrix b = b2
matrix V = V2
matrix colnames b = $names2
matrix colnames V = $names2
matrix rownames V = $names2
ereturn post b V, clear
_test x
check chi2 chi2_eqs pchi2_eqs
