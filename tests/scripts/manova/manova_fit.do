* _manova: the MANOVA table and its replay, the stored results, a column
* dropped as collinear, error terms, a model without a constant, and the
* command's refusals.
* Replay before any manova results.
_manova
quietly input g y1 y2 x z
1 2.0 5.0 0 1.5
1 3.0 4.5 0 2.0
1 2.5 6.0 0 0.5
1 4.0 5.5 0 3.0
2 6.0 5.0 0 1.0
2 7.5 6.5 0 2.5
2 6.5 4.5 0 0.0
2 7.0 5.5 0 1.5
3 9.0 7.0 1 2.0
3 10.5 6.0 1 3.5
3 11.0 8.5 1 1.0
3 9.5 7.5 1 0.5
end
* Refusals of the command line.
_manova = i.g
_manova y1 y2 i.g
_manova y1 = / i.g
_manova y1 nosuch = i.g
_manova y1 y2 = i.g, robust
sort g
by g: _manova y1 y2 = i.g
* One term: no Model row.
_manova y1 y2 = i.g
display e(N) " " e(k) " " e(rank) " " e(df_m) " " e(df_r) " " e(k_eq)
display "`e(cmd)' `e(depvar)' `e(indepvars)' `e(properties)' `e(predict)' `e(estat_cmd)'"
matrix list e(b)
matrix list e(B)
matrix list e(eigvals_1)
* The replay shows the same table; no options in a replay.
_manova
_manova, noconstant
* An indicator of group 3 makes the column 3.g collinear: dropped, with
* zero rows in B and e(V).
_manova y1 y2 = c.x i.g
matrix list e(B)
matrix list e(V)
* Without a constant the sums of squares are raw.
_manova y1 y2 = i.g, noconstant
matrix list e(B)
* An error term: g tested against g#c.z, which is tested itself.
_manova y1 y2 = i.g / c.z#i.g /
display "`e(term_1)' / `e(errorterm_1)'; df " e(df_1) " " e(df_2)
* Without the last "/" the error term is not tested: only its H and df.
_manova y1 y2 = i.g / c.z#i.g
display "`e(term_2)' " e(df_2)
matrix list e(H_2)
* Frequency weights of 2 double E and keep B; analytic weights keep B.
generate w = 2
quietly _manova y1 y2 = i.g
matrix E1 = 2 * e(E)
matrix B1 = e(B)
quietly _manova y1 y2 = i.g [fweight=w]
display e(N) " `e(wtype)' `e(wexp)'"
display mreldif(e(E), E1) < 1e-12 & mreldif(e(B), B1) < 1e-12
quietly _manova y1 y2 = i.g [aweight=w]
display e(N) " `e(wtype)' `e(wexp)'"
display mreldif(e(B), B1) < 1e-12
_manova y1 y2 = i.g [pweight=w]
* An empty sample.
_manova y1 y2 = i.g if g > 5
* A term list takes no time-series operators: the model's terms are named
* by their variables, so x and L.x would be one term tested twice.
generate t = _n
tsset t
_manova y1 y2 = x L.x
_manova y1 y2 = i.g L.z
_manova y1 y2 = i.g c.z#L.x
