* Two cells of string views held at once are each their own text: order()
* sorts a string view as it sorts its copy, anyof() and allof() compare a
* view's cells with a view, _editvalue() takes from and to from two views,
* issymmetric() of a string view compares its two cells, and date() reads
* texts and masks from two views.
clear
set obs 4
gen str3 s = word("b a ab c", _n)
gen str3 t = word("zz a a a", _n)
gen str10 d = word("1/2/2000 3/4/1999 x 12/31/2001", _n)
gen str3 m = word("MDY DMY MDY MDY", _n)
kavu:
kr_sview(S = ., ., "s"); kr_sview(T = ., ., "t")
order(S, 1)' == order(S[., .], 1)'
order(S, -1)'
kr_sview(A = ., 2, "s"); kr_sview(Z = ., 1, "t")
anyof(S, Z), anyof(S, A), allof(T[2..4], A)
x = ("a", "b", "a"); _editvalue(x, A, Z); x
kr_sview(Q = ., (1\2), ("s", "t")); issymmetric(Q), issymmetric(Q[., .])
kr_sview(D = ., ., "d"); kr_sview(M = ., ., "m")
date(D, M)'
end
