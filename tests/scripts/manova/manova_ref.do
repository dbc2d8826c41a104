* The tests of _manova against R's manova() and summary.manova
* (tests/ref/manova_ref.py): statistic, F, df1, df2 and p-value of each
* test, the coefficients B and the residual SSCP E. Each line shows 1 when
* the posted values agree.
quietly run manova_ref.values
program define same
  * same NAME REF: columns 1 to 5 of e(NAME) against matrix REF.
  args name ref
  matrix S = e(`name')
  matrix S = S[1..4, 1..5]
  display mreldif(S, `ref') < 1e-10
end
quietly input g y1 y2
1 2.0 5.0
1 3.0 4.5
1 2.5 6.0
1 4.0 5.5
2 6.0 5.0
2 7.5 6.5
2 6.5 4.0
2 7.0 5.5
3 9.0 7.0
3 10.5 6.0
3 11.0 8.5
3 9.5 7.5
end
quietly _manova y1 y2 = i.g
same stat_1 ref_one
same stat_m ref_one
matrix B = e(B)
matrix B = B[2..4, 1..2]
display mreldif(B, ref_oneB) < 1e-10
display mreldif(e(E), ref_oneE) < 1e-10
* e(V): block (i, j) is E[i, j] / (N - kept) times e(xpxinv).
matrix V = e(V)
matrix X = e(xpxinv)
matrix E = e(E)
matrix V21 = V[5..8, 1..4]
matrix X = (E[2, 1] / (e(N) - 3)) * X
display mreldif(V21, X) < 1e-12
* Responses far from zero: the tests, the group coefficients and E are
* those of R's fit of the responses as they are.
matrix RB = ref_oneB[1..2, 1..2]
foreach s in 1e4 1e7 9876543.21 {
  generate double u1 = y1 + `s'
  generate double u2 = y2 + `s'
  quietly _manova u1 u2 = i.g
  matrix B = e(B)
  matrix B = B[2..3, 1..2]
  matrix S = e(stat_m)
  matrix S = S[1..4, 1..5]
  display "`s' " (mreldif(S, ref_one) < 1e-9) (mreldif(B, RB) < 1e-9) (mreldif(e(E), ref_oneE) < 1e-9)
  drop u1 u2
}
* Unweighted and weighted, on responses off the binary grid: the fit of
* the shifted responses is the fit of the responses as they are. The
* shifted values less the shift are the responses as they are stored (the
* subtraction is exact), so that the two fits see the same data.
generate w = mod(_n, 3) + 1
generate double v1 = y1 / 3
generate double v2 = y2 / 7
foreach wt in none aw fw {
  local wexp "[`wt' = w]"
  if "`wt'" == "none" local wexp
  foreach s in 1e4 1e7 {
    generate double u1 = v1 + `s'
    generate double u2 = v2 + `s'
    generate double r1 = u1 - `s'
    generate double r2 = u2 - `s'
    quietly _manova r1 r2 = i.g `wexp'
    matrix S0 = e(stat_m)
    matrix E0 = e(E)
    quietly _manova u1 u2 = i.g `wexp'
    display "`wt' `s' " (mreldif(e(stat_m), S0) < 1e-12) (mreldif(e(E), E0) < 1e-12)
    drop u1 u2 r1 r2
  }
}
drop w v1 v2
* Two factors with interaction in a balanced layout.
drop _all
quietly input a b z1 z2
1 1 3.0 2.0
1 1 4.5 1.5
1 2 6.0 4.0
1 2 5.0 3.5
1 3 9.5 3.0
1 3 8.0 5.0
2 1 4.0 6.5
2 1 6.5 5.0
2 2 5.5 4.5
2 2 8.0 7.0
2 3 12.0 6.0
2 3 10.5 9.5
end
quietly _manova z1 z2 = i.a i.b i.a#i.b
same stat_m ref_model
same stat_1 ref_a
same stat_2 ref_b
same stat_3 ref_ab
display e(df_m) == 5 & e(df_r) == 6 & e(N) == 12 & e(k_eq) == 2
* A covariate far from zero: the tests, the covariate's coefficients and
* their variances are those of the covariate near zero.
generate double x = mod(_n * 5, 7) / 4 + z2 / 3
foreach s in 1e4 1e7 {
  generate double xs = x + `s'
  quietly _manova z1 z2 = i.a i.b c.x
  matrix S0 = (e(stat_m) \ e(stat_1) \ e(stat_2) \ e(stat_3))
  matrix B0 = e(B)
  matrix B0 = B0[6, 1..2]
  matrix V0 = e(V)
  matrix V0 = (V0[6, 6], V0[6, 13] \ V0[13, 6], V0[13, 13])
  quietly _manova z1 z2 = i.a i.b c.xs
  matrix S1 = (e(stat_m) \ e(stat_1) \ e(stat_2) \ e(stat_3))
  matrix B1 = e(B)
  matrix B1 = B1[6, 1..2]
  matrix V1 = e(V)
  matrix V1 = (V1[6, 6], V1[6, 13] \ V1[13, 6], V1[13, 13])
  display "`s' " (mreldif(S0, S1) < 1e-8) (mreldif(B0, B1) < 1e-8) (mreldif(V0, V1) < 1e-8)
  drop xs
}
