* Kavu cross products and Givens rotations; the weighted products with
* constants over rows with missing values are checked against numpy
* (cross.inc, tests/ref/kbi_cross_ref.py).
quietly include cross.inc
kavu
/* against numpy: symmetric, weighted with constants, general, 1 x 1 weight */
mreldif(cross(X, X), XX) < 1e-14
mreldif(quadcross(X, X), XX) < 1e-14
mreldif(cross(X, 1, w, X, 1), XWX1) < 1e-14
mreldif(quadcross(X, 1, w, Z, 0), XWZ1) < 1e-14
mreldif(cross(X, 0, 2.5, Z, 1), XZ1s) < 1e-14
/* one variable twice is symmetric; an equal copy takes the general route */
A = (1, 2 \ 3, 4 \ 5, . \ 7, 8)
B = A
cross(A, A)
cross(A, A) == cross(A, B)
cross(A, 1, A, 0)
/* a 1 x 1 X stands for every row; a missing one selects none */
cross(2, (1, 2 \ 3, 4 \ 5, 6))
cross(., (1, 2 \ 3, 4))
cross(A, ., A)
cross(A, (1 \ 0 \ 1 \ -1), A)
/* a zero weight meets an infinite value without harm */
cross((1 \ 1), (0 \ 1), (1e308 * 10 \ 2))
/* compensation */
quadcross((1 \ 1 \ 1), (1e16 \ 1 \ -1e16)), cross((1 \ 1 \ 1), (1e16 \ 1 \ -1e16))
/* no columns with a constant: the sum of the weights */
E = J(3, 0, .)
cross(E, 1, (1 \ 2 \ 3), E, 1)
cross(E, 1, E, 1)
/* no columns at all: empty products of their shapes */
C0 = cross(E, E); (rows(C0), cols(C0))
C0 = cross(E, J(3, 2, 1)); (rows(C0), cols(C0))
C0 = quadcross(J(3, 2, 1), E); (rows(C0), cols(C0))
/* errors */
cross(A, 1, 1, A, 0, 1)
cross(A, (1 \ 2 \ 3), A)
cross(A, (1, 2 \ 3, 4), A)
cross(A, (1, 0), A, 0)
cross("a", A)
cross(J(3, 2, 1), A)
cross(A, 1)
/* deviation cross products against numpy, both routes */
mreldif(crossdev(X, 1, xm, w, Z, 1, zm), DWE) < 1e-14
mreldif(quadcrossdev(X, 1, xm, w, X, 1, xm), DWD) < 1e-14
X2 = X
mreldif(quadcrossdev(X, 1, xm, w, X2, 1, xm), DWD) < 1e-14
/* the constant's deviation 0.5 enters rows and corner on both routes */
D = (1, 2 \ 3, 4 \ 5, . \ 7, 8 \ 2, 1)
D2 = D
m1 = (1, 2)
m5 = (1, 2, .5)
crossdev(D, m1, D, m1)
crossdev(D, m1, D, m1) == crossdev(D, m1, D2, (1, 2))
crossdev(D, 1, m5, D, 1, m5)
crossdev(D, 1, m5, D, 1, m5) == crossdev(D, 1, m5, D2, 1, m5)
crossdev(D, 2, m5, D, 1, m5) == crossdev(D, 1, m5, D, 1, m5)
crossdev(D, 1, m1, D, 0, m1)
crossdev(2, 1, (1, 2 \ 3, 4), (1, 1))
crossdev(., 1, (1, 2 \ 3, 4), (1, 1))
crossdev(D, (1, .), D, (1, .))
quadcrossdev(D, 1, m5, (1 \ 2 \ 3 \ 4 \ 5), D, 1, m5)
crossdev(D, 1, (1, 2, 3, 4), D, 1, (1, 2, 3, 4))
crossdev(D, (1 \ 2), D, (1 \ 2))
crossdev(D, (1, 0), m1, D, 0, m1)
crossdev(D, m1, (1, 2 \ 3, 4), D, m1)
crossdev(D, m1, (1 \ 2), D, m1)
crossdev(D, m1, D)
/* panels against numpy */
mreldif(panelsum(Xp, vp, Pinfo), Psum) < 1e-14
mreldif(panelcross(Xp, vp, Pinfo), Pcross) < 1e-14
mreldif(panelmult(Xp, Zp, vp, Pinfo), Pmult) < 1e-14
/* info 2.9 and 4.2 name rows 2-4; a missing X makes its panel "." */
P = (1, 2 \ 3, 4 \ 5, 6 \ 7, 8 \ 9, 10)
info = (1, 1 \ 2.9, 4.2 \ 5, 5)
panelsum(P, info)
panelcross(P, info)
panelmult(P, P[., 1], info)
Pm = P
Pm[3, 2] = .
panelsum(Pm, info)
panelcross(Pm, (1 \ 1 \ 0 \ 1 \ 1), info)
rows(panelsum(P, J(0, 2, 0))), cols(panelsum(P, J(0, 2, 0))), cols(panelcross(P, J(0, 2, 0)))
panelmult(P, P, J(0, 2, 0))
/* 1 x 1 weights */
panelsum(P, 1, info) == panelsum(P, info), panelsum(P, ., info) == panelsum(P, info)
panelsum((3, 4), 2, (1, 1))
panelsum(P, 2, info)
/* a bad panel row comes after the result exists */
q = panelsum(P, (1, 1 \ 0, 3))
panelsum(P, (1, 6))
panelsum(P, (1, 2, 3))
panelsum(P, (1, 2), info)
panelcross(P, "a")
/* givens: upper triangular A, y rotated alike */
G = (3, 1 \ 4, 2 \ 0, 5)
y = (1 \ 2 \ 3)
givens(G, y)
G
y
G = (3, 1 \ 4, 2 \ 0, 5)
y = (1 \ 2 \ 3)
givens(G, y, 2)
G
y
rows(givens(G, y)), cols(givens(G, y))
givens(G, y, 0)
givens(G, y, 1, 1)
givens(G, (1 \ 2))
end
