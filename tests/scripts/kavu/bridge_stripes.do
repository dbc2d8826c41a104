* Matrix labels from Kavu: default names of a stored matrix, labels set
* with and without equations, restored by 0 x 2, refused names and texts
* leaving the old labels, the labels of the posted e(b) and e(V), and
* equation prefixes read and set (quoted prefixes lose their quotes).
kavu
kr_matrix("A", (1, 2, 3 \ 4, 5, 6))
kr_matrixrowstripe("A")
kr_matrixcolstripe("A")
kr_matrixcolstripe("A", ("eq1", "x" \ "eq1", "y" \ "", "_cons"))
kr_matrixcolstripe("A")
kr_matrixrowstripe("A", ("", "a" \ "", "b"))
kr_matrixrowstripe("A")
end
matrix list A
kavu
kr_matrixcolstripe("A", ("eq1", "x" \ "eq1", "" \ "", "z"))
kr_matrixcolstripe("A", ("eq1", "x", "" \ "eq1", "y", "" \ "", "z", ""))
kr_matrixcolstripe("A", ("eq1", "x" \ "eq1", "y"))
kr_matrixcolstripe("A", ("eq1", "x" \ "eq1", "1.x#" \ "", "z"))
kr_matrixcolstripe("A")
kr_matrixcolprefixnames("A")
kr_matrixcolprefixnames("A", (`""pre""' \ "" \ "_"))
kr_matrixcolprefixnames("A")
kr_matrixcolprefixnames("A", (`""pre"' \ "" \ ""))
kr_matrixcolprefixnames("A", ("a", "b"))
kr_matrixcolprefixnames("A", ("a" \ "b"))
kr_matrixcolstripe("A")
kr_matrixrowstripe("A", J(0, 2, ""))
kr_matrixrowstripe("A")
kr_matrixrowstripe("nosuch")
rows(kr_matrixrowstripe("nosuch")), cols(kr_matrixrowstripe("nosuch"))
kr_matrixrowstripe("nosuch", ("", "a"))
kr_matrixrowstripe("s(x)")
kr_matrixrowprefixnames("nosuch")
kr_matrix("r(R)", (1, 2))
kr_matrixcolstripe("r(R)", ("", "p" \ "", "q"))
kr_matrixcolstripe("r(R)")
end
matrix list r(R)
set obs 4
generate x = _n
generate t = 1
matrix b = (1.5, 2.5)
matrix colnames b = x _cons
matrix V = (4, 1 \ 1, 9)
matrix colnames V = x _cons
matrix rownames V = x _cons
ereturn post b V, esample(t)
kavu
kr_matrixrowstripe("e(b)")
kr_matrixcolstripe("e(b)")
kr_matrixrowstripe("e(V)")
kr_matrixcolstripe("e(V)")
kr_matrixcolprefixnames("e(b)")
kr_matrixrowprefixnames("e(b)")
kr_matrixcolstripe("e(b)", ("", "a" \ "", "b"))
end
