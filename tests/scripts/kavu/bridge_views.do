* Dataset views from Kavu: kinds by selection, assignment through a view,
* views over name lists with operators, subviews (ranges, rounding, the
* descriptor shared or reordered), string views and their strL refusal, the
* inspection built-ins, and views kept in step when the hidden
* estimation-sample variable moves behind the others.
set obs 6
generate double x = _n
generate byte y = cond(_n == 2, 0, _n * 10)
generate str3 s = "s" + string(_n)
generate strL t = "long" + string(_n)
char _dta[_TStvar] x
sort x
kavu
V = W = X = Y = S = .
kr_view(V, ., .)
kavu_representation(V)
isview(V)
kr_viewobs(V)
kr_viewvars(V)
V[2, 1] = 99
V[3, 2] = 100.7
kr_data((2 \ 3), (1, 2))
V[2, 1] = 2
kr_view(V, ., (1, 2), 2)
kavu_representation(V)
kr_viewobs(V)'
kr_view(V, (1, 2) \ (5, 5), 1)
kavu_representation(V)
kr_viewobs(V)'
kr_view(V, (2, 4), 2)
kavu_representation(V)
kr_viewobs(V)
kr_view(V, J(0, 1, .), 1)
kavu_representation(V)
rows(V)
kr_viewobs(V)
kr_view(V, (3, 1), 1)
kr_view(V, ., 5)
kr_view(V, ., 1, 0.5)
kr_view(V, ., (1 \ 2))
kr_view(V, (1, 2, 3), 1)
kr_view(V, ., 1, (1, 2))
kr_view(V, ., 1, 0)
kr_viewobs(V)'
kr_view(V, ., "x y", "y")
kavu_representation(V)
kr_viewvars(V)
kr_view(W, ., "L.x y")
kavu_representation(W)
W
kr_viewvars(W)
kr_view(X, ., "L.x y", 0)
kavu_representation(X)
kr_viewobs(X)'
kr_view(X, ., "i.y")
kavu_representation(X)
X
kr_viewvars(X)
kr_view(X, ., "nosuch")
kr_subview(X, W, ., (2, 1))
X
W
kr_viewvars(X)
kr_subview(X, W, (2, 4), .)
kavu_representation(X)
kr_viewobs(X)
kr_subview(X, W, (2 \ 4), 2)
kavu_representation(X)
kr_viewobs(X)
X
kr_subview(X, W, ., 1)
kavu_representation(X)
X'
kr_subview(X, X, 1, .)
X
kr_subview(Y, 1, W, .)
kr_subview(Y, W, 1, W)
kr_view(V, ., .)
kr_subview(Y, V, (2, 4), .)
kavu_representation(Y)
kr_viewobs(Y)
kr_subview(Y, V, (2 \ 4), .)
kavu_representation(Y)
kr_viewobs(Y)'
kr_subview(Y, V, 2.5, (1, 2))
Y
kr_subview(Y, V, 0.4, .)
kr_subview(Y, V, (3, 2), .)
rows(Y), cols(Y)
kr_subview(Y, V, (3, 1), .)
kr_subview(Y, V, (7, 7), .)
kr_subview(Y, V, ., (1 \ 2))
kavu_representation(Y)
kr_viewvars(Y)
kr_subview(Y, Y, (2 \ 1), 2)
kavu_representation(Y)
kr_viewobs(Y)'
Y
kr_subview(Y, V, J(1, 3, 1), .)
kr_subview(Y, V, ., J(3, 1, 1))
M = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
kr_subview(Y, M, (3 \ 1), (3, 1))
Y
kavu_representation(Y)
kr_subview(Y, M, 2, (2 \ 3))
Y
kr_subview(M, M, ., 2)
M
T = ("a", "b" \ "c", "d")
kr_subview(Y, T, 2, .)
Y
kr_subview(Y, T, ., 2)
Y
kr_sview(S, ., 3)
S
S[1, 1] = "zz"
kr_sdata(1, 3)
kr_sview(S, ., "s", 2)
kavu_representation(S)
rows(S)
kr_sview(S, ., 4)
kr_sview(S, ., "t")
kr_sview(S, ., "L.x")
kr_sview(S, ., "i.y")
kr_sview(S, ., 1)
S
isview(M), isview(S)
kavu_representation(M)
kr_viewvars(M)
kr_viewobs(M)
end
* Views keep naming their variables when the estimation-sample variable
* moves last; a view of that variable itself reads nothing from then on.
drop _all
set obs 4
generate double x = _n
generate t = 1
generate y = 10 * _n
char _dta[_TStvar] x
sort x
kavu
V = E = W = O = .
kr_view(V, ., (1, 3))
kr_view(O, ., "L.y")
kr_viewvars(V)
end
matrix b = (1)
matrix colnames b = x
ereturn post b, esample(t)
kavu
kr_view(W, ., 1)
kr_viewvars(V)
V
O'
kr_view(E, ., 3)
kr_view(W, ., 2)
kr_viewvars(E)
end
generate z = 1
kavu
kr_view(W, ., .)
kr_viewvars(W)
kr_viewvars(E)
E'
end
