* Named matrices and stored results from Kavu: reading (absent, symmetric,
* e(b) and e(V) of posted results), storing (symmetric or full, default
* names, deletion by 0 rows, replacing a scalar result, refused names and
* attribute words), replacing in place, visibility, and clearing r(), e()
* and s().
matrix A = (1, 2 \ 3, 4)
matrix rownames A = a b
matrix colnames A = eq:u eq:v
kavu
kr_matrix("A")
rows(kr_matrix("nosuch"))
cols(kr_matrix("nosuch"))
kr_matrix("S", (1, 2, 3 \ 2, 5, 6 \ 3, 6, 9))
kr_matrix("S")
kr_matrix("F", (1, 2, 3 \ 2, 5, 6 \ 3, 7, 9))
kr_matrix("F")
kr_matrix("M", (1, ., .a \ -0, 1e300, -2.5))
kr_matrix("M")
kr_replacematrix("A", (9, 8 \ 7, 6))
kr_replacematrix("A", (9, 8, 7 \ 6, 5, 4))
kr_replacematrix("nosuch", J(0, 0, .))
kr_replacematrix("nosuch", 1)
end
matrix list S
matrix list F
matrix list A
kavu
kr_matrix("A", J(0, 3, .))
end
matrix list A
kavu
kr_numscalar("r(r1)", 5)
kr_matrix("r(r1)", (1, 2))
kr_matrix("r(h)", (3, 4), "hidden")
kr_matrix("r(o)", (5, 6), "historical")
kr_matrix("r(v)", 7, "10.1")
kr_matrix_hcat("r(h)")
kr_matrix_hcat("r(o)")
kr_matrix_hcat("r(v)")
kr_matrix_hcat("r(r1)")
kr_matrix_hcat("r(nosuch)")
kr_matrix_hcat("A")
kr_matrix_hcat("s(x)")
kr_matrix_hcat("return(x)")
kr_replacematrix("r(h)", (30, 40))
kr_matrix_hcat("r(h)")
kr_matrix("r(h)")
kr_matrix("r(x)", 1, "nosuch")
kr_matrix("r(x)", 1, ("hidden", "hidden"))
kr_matrix("r(x)", 1, 1)
kr_matrix("e(b)", 1)
kr_matrix("e(V)", 1)
kr_matrix("e(sample)", 1)
kr_matrix("s(x)", 1)
kr_matrix("c(x)", 1)
kr_matrix("_dta[x]", 1)
kr_matrix("r( x)", 1)
kr_matrix("A", "a")
kr_matrix(1, 1)
kr_estversion()
end
return list
matrix list r(r1)
kavu: kr_rclear()
return list
* e(b) and e(V) of posted results are served although no e() matrix of
* those names was stored by name.
set obs 5
generate x = _n
generate t = _n > 2
matrix b = (1.5, 2.5)
matrix colnames b = x _cons
matrix V = (4, 1 \ 1, 9)
matrix colnames V = x _cons
matrix rownames V = x _cons
ereturn post b V, esample(t)
kavu
kr_matrix("e(b)")
kr_matrix("e(V)")
kr_matrix("e(extra)", (1, 2 \ 3, 4))
kr_matrix_hcat("e(extra)")
kr_matrix("e(extra)")
kr_nvar(), _kr_data(3, 2)
end
ereturn list
kavu
kr_eclear()
kr_matrix("e(b)")
kr_nvar(), _kr_data(3, 2)
end
ereturn list
kavu
kr_eclear()
kr_global("s(a)", "text")
kr_global("s(a)")
kr_sclear()
kr_global("s(a)")
end
