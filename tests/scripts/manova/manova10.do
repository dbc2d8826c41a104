* _manova10, the version-10 multivariate analysis of variance: its term
* language, the design from the data with level codes, the version-10
* MANOVA table, the stored results, replay, by, _manovatest10, and the
* refusals. Statistics against R (tests/ref/manova10_ref.py,
* manova10.values): car::Anova type III for the unbalanced 2 x 3 layout,
* summary.manova for the whole model. Each check line shows 1 when the
* values agree.
quietly run manova10.values
version 10
* No results yet: the replay refuses.
capture noisily _manova10
display _rc
quietly input double(a b y1 y2)
1 1 3.1 2.0
1 1 4.0 2.4
1 2 5.2 3.9
1 2 6.1 3.1
1 3 7.4 5.0
1 3 6.6 4.1
2 1 4.4 6.1
2 1 5.9 5.2
2 2 8.1 4.4
2 2 7.0 5.6
2 3 9.9 7.7
end
_manova10 y1 y2 = a b a*b, detail
display e(N) " " e(df_m) " " e(df_r) " " e(k_eq) " " e(df_1) " " e(df_2) " " e(df_3)
display "`e(cmd)' | `e(cmdline)' | `e(depvars)' | `e(indepvars)' | `e(properties)' | `e(term_3)'"
display mreldif(e(E), r_E) < 1e-10
display mreldif(e(H_1), r_Ha) < 1e-10
display mreldif(e(H_3), r_Hab) < 1e-10
foreach s in a b ab {
    local g = cond("`s'" == "a", 1, cond("`s'" == "b", 2, 3))
    matrix S = e(stat_`g')
    matrix S = S[1..4, 1..5]
    display "`s' " mreldif(S, r_`s') < 1e-9
}
matrix S = e(stat_m)
matrix S = S[1..4, 1..5]
display mreldif(S, r_model) < 1e-9
* B: the constant first (the cell of the last levels, its means), then a,
* b and a*b with their last levels dropped; e(b) by equation, c1 ... c12.
matrix B = e(B)
matrix C = B[1, 1...]
display mreldif(C, r_cell23) < 1e-12
matrix C = B[1, 1...] + B[2, 1...] + B[4, 1...] + B[7, 1...]
display mreldif(C, r_cell11) < 1e-12
matrix b = e(b)
local names : colfullnames b
display "`: word 1 of `names'' `: word 13 of `names'' `: word 24 of `names''"
display b[1,13] == B[1,2]
* The replay shows the same table; nodev gives the same tests.
_manova10
quietly _manova10 y1 y2 = a b a*b, nodev
matrix S = e(stat_3)
matrix S = S[1..4, 1..5]
display mreldif(S, r_ab) < 1e-9
* _manovatest10: a "*" term in either order, a constraint listed with a
* coefficient and a blank, an error term with too few degrees of freedom.
quietly _manova10 y1 y2 = a b a*b
quietly _manovatest10 b*a
matrix S = r(stat)
display mreldif(S, e(stat_3)) == 0
matrix D = (0, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0)
_manovatest10, test(D)
capture noisily _manovatest10 a / a*b
display _rc
* Terms from the options: x continuous.
generate double x = mod(_n * 7, 5) + 0.5
quietly _manova10 y1 y2 = a x, continuous(x)
display e(df_1) " " e(df_2) " `e(term_2)'"
* Weights: the same tests as the current fit; aweights print their sum.
generate double w = mod(_n, 3) + 1
foreach wt in fw aw {
    quietly version 11: _manova y1 y2 = i.a i.b [`wt' = w]
    matrix R1 = e(stat_1)
    matrix R2 = e(stat_2)
    _manova10 y1 y2 = a b [`wt' = w], nomanova
    display "`wt' " e(N) " " mreldif(e(stat_1), R1) < 1e-10 & mreldif(e(stat_2), R2) < 1e-10
}
* Refusals.
capture noisily _manova10 = a
display _rc
capture noisily _manova10 y1 y2 a
display _rc
capture noisily _manova10 y1 y2 = / a
display _rc
capture noisily _manova10 y1 y2 =
display _rc
capture noisily _manova10 y1 y2 = a b a*b b*a
display _rc
capture noisily _manova10 y1 y2 = a*a
display _rc
capture noisily _manova10 y1 y2 = a b, category(x)
display _rc
capture noisily _manova10 y1 y2 = a b, category(a) continuous(a)
display _rc
capture noisily _manova10 y1 y2 = a b x, category(a) continuous(x)
display _rc
capture noisily _manova10 y1 y2 = a, nosuch
display _rc
* Two responses and N - k = 2: refused in version 10.
capture noisily _manova10 y1 y2 = a b a*b if !inlist(_n, 2, 4, 6)
display _rc
* by: a group of one observation says so, the next group is fitted.
generate grp = cond(_n == 1, 1, 2)
by grp, sort: _manova10 y1 y2 = a
display e(N)
capture noisily by grp: _manova10
display _rc
* A covariate far from zero is judged by its spread: shifted by 10,000 it
* keeps its degree of freedom and its test.
quietly replace x = mod(_n * 7, 5) / 3
quietly _manova10 y1 y2 = a x, continuous(x)
scalar w0 = el(e(stat_2), 1, 1)
quietly replace x = x + 1e4
capture noisily _manova10 y1 y2 = a x, continuous(x)
display _rc " " e(df_2)
display reldif(el(e(stat_2), 1, 1), w0) < 1e-6
quietly replace x = x - 1e4 + 1e7
quietly _manova10 y1 y2 = a x, continuous(x)
display e(df_2) " " (reldif(el(e(stat_2), 1, 1), w0) < 1e-7)
