* After a manova fit the dependent variables keep the names the fit gave
* them, whatever happens to the dataset afterwards: a transformation lists
* them, r(E) and r(H) are labelled with them and the constraint display
* names the equations by them, after a rename, a drop that moves the
* variables and a new variable under an old name. Values against numpy
* (tests/ref/manova_depnames_ref.py, manova_depnames.values); each check
* line shows 1 when they agree.
quietly run manova_depnames.values
quietly input double(g y1 y2 y3)
1 2.0 5.0 1.0
1 3.0 4.5 2.5
1 2.5 6.0 2.0
2 6.0 5.0 4.0
2 7.5 6.5 3.5
2 6.5 4.5 5.0
3 9.0 7.0 6.5
3 10.5 6.0 6.0
3 11.0 8.5 7.5
3 9.5 7.5 8.0
end
quietly _manova y2 y3 = i.g
rename y2 q2
matrix A = (1, -1)
_manovatest g, ytransform(A)
matrix list r(E)
matrix list r(H)
matrix S = r(stat)
matrix E1 = r(E)
matrix H1 = r(H)
display reldif(S[1,2], ref_Fg[1,1]) < 1e-10
display reldif(E1[1,1], ref_EH[1,1]) < 1e-10 & reldif(H1[1,1], ref_EH[1,2]) < 1e-10
_anovatest [y2]2.g = [y2]3.g
display reldif(r(F), ref_F23[1,1]) < 1e-10
drop y1
generate double y2 = 0
_manovatest g, ytransform(A)
matrix list r(E)
* Without a transformation too.
quietly _manovatest g
matrix list r(E)
* Version 10 alike.
version 10
quietly _manova10 q2 y3 = g
rename q2 z2
_manovatest10 g, ytransform(A)
matrix list r(E)
_test [q2]_b[g[1]] = 0
display reldif(r(F), ref_F13[1,1]) < 1e-10
