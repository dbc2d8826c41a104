* _anova10 under version 10: its own term list, the design built from the
* data with level codes, partial and sequential sums of squares against R
* (tests/ref/anova10_ref.py), the coefficient table of regress, replay,
* predictions, coefficient references and term tests after it, weights,
* by, repeated() against the current fit, and the refusals.
quietly run anova10.values
quietly input a b y f
1 1 12 .5
1 1 14 .5
1 2 13 1
1 2 15 1
1 3 20 2
1 3 23 2
2 1 21 .5
2 1 22 .5
2 1 22 1
2 2 9 1
2 2 11 2
2 3 30 2
end
version 10: _anova10 y a b a*b
scalar worst = 0
forvalues k = 1/3 {
    scalar worst = max(worst, reldif(e(ss_`k'), ref_a10_p[`k', 1]), reldif(e(F_`k'), ref_a10_p[`k', 2]))
}
display (worst < 1e-10) " " (reldif(e(r2), ref_a10_r2[1, 1]) < 1e-12) " " e(N) " " e(df_m) " " e(df_r)
display "`e(cmdline)'|`e(properties)'|`e(cmd)'|`e(depvar)'|`e(varnames)'|`e(sstype)'"
matrix list e(b)
* The sequential sums of squares; the coefficient table of regress.
version 10: _anova10 y a b a*b, sequential regress
scalar worst = 0
forvalues k = 1/3 {
    scalar worst = max(worst, reldif(e(ss_`k'), ref_a10_s[1, `k']))
}
display (worst < 1e-10)
* Replays: partial again, computed from the model.
version 10: _anova10, partial
version 10: _anova10, noanova
* The cell means, an unseen combination missing.
_predict double p
display p[1] " " p[3] " " p[7] " " _b[a[1]*b[1]] " " _b[_cons]
preserve
quietly set obs 13
quietly replace a = 2 in 13
quietly replace b = 4 in 13
_predict double q
display q[13]
restore
* The term tests give the table's results.
_anovatest a
display (reldif(r(F), ref_a10_p[1, 2]) < 1e-10)
_anovatest a*b, symbolic
* Level codes: .5 1 2 become 1 2 3, 1 5 99 stay, 1 100 become 1 2.
version 10: _anova10 y f a, detail
generate g = cond(_n <= 4, 1, cond(_n <= 8, 5, 99))
generate h = cond(_n <= 6, 1, 100)
version 10: _anova10 y g h, detail noanova
drop g h
* Weights: aweights show their sum, fweights count as observations.
version 10: _anova10 y a b [aw=f]
version 10: _anova10 y a b [fw=a]
display e(N)
* After version-10 results _reg_to_anova refuses; a replay after current
* anova results names the version.
_reg_to_anova
quietly _regress y i.a, AnovaExtras
quietly _reg_to_anova, buildit
version 10: _anova10
ereturn clear
version 10: _anova10
* by: a group of one observation is insufficient, the next group runs.
sort a
version 10: by a: _anova10 y b if a == 2 | _n == 1
* The refusals of the term list.
version 10: _anova10 y a b a*b b*a
version 10: _anova10 y a b a*b a|b
version 10: _anova10 y a*a
version 10: _anova10 y a b, category(a) continuous(a)
version 10: _anova10 y a b, category(f)
version 10: _anova10 y a b f, category(a) continuous(b)
version 10: _anova10 y / a
version 10: _anova10 y a*b*f*a*b*f*a*b*f
version 10: _anova10 y a b, junk
* repeated(): the epsilons of the current fit of the same design.
drop _all
quietly input subject drug y
 1 1 30
 1 2 28
 1 3 16
 1 4 34
 2 1 14
 2 2 18
 2 3 10
 2 4 22
 3 1 24
 3 2 20
 3 3 18
 3 4 30
 4 1 38
 4 2 34
 4 3 20
 4 4 44
 5 1 26
 5 2 28
 5 3 14
 5 4 30
end
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova, buildit repeated(drug)
scalar gg = e(gg1)
scalar hf = e(hf1)
matrix S = e(Srep)
version 10: _anova10 y subject drug, repeated(drug)
display (reldif(e(gg1), gg) < 1e-12) (reldif(e(hf1), hf) < 1e-12) (mreldif(e(Srep), S) < 1e-12) " " e(N_bse) " " e(df_bse)
display c(k)
* A covariate far from zero is judged by its spread: shifted by 10,000 it
* keeps its degree of freedom and its sum of squares.
clear
set obs 40
generate double a = mod(_n, 3) + 1
generate double x = mod(_n * 7, 11) / 10
generate double y = a + 0.4 * x + mod(_n * 5, 13) / 4
version 10: quietly _anova10 y a x, continuous(x)
scalar ss0 = e(ss_2)
matrix B0 = e(b)
replace x = x + 1e4
version 10: quietly _anova10 y a x, continuous(x)
matrix B1 = e(b)
display e(df_2) " " e(df_m) " " (reldif(e(ss_2), ss0) < 1e-6) " " (reldif(B1[1, 5], B0[1, 5]) < 1e-6)
* Shifted by 10,000,000 its sums of squares keep their digits as well: the
* cross products about the means come from the data, not from raw sums.
replace x = x - 1e4 + 1e7
version 10: quietly _anova10 y a x [aw = a], continuous(x)
scalar ss7 = e(ss_2)
replace x = x - 1e7
version 10: quietly _anova10 y a x [aw = a], continuous(x)
display e(df_2) " " (reldif(e(ss_2), ss7) < 1e-7)
