* Stripe queries from Kavu: label pieces (width rules, colon or not),
* term structure, element and equation numbers, free-parameter counts,
* linear forms and factor-variable information, on a stored matrix, on
* the posted e(b) and e(V), and on names that find nothing.
kavu
kr_matrix("A", J(2, 3, 1))
kr_matrixcolstripe("A", ("eq1", "x" \ "eq1", "y" \ "eq2", "x"))
kr_matrixcolstripe_split("A", 12)
kr_matrixcolstripe_split("A", 3, 0)
kr_matrixcolstripe_split("A", ., 1) == kr_matrixcolstripe_split("A", 12, 1)
kr_matrixrowstripe_abbrev("A", 12)
kr_matrixcolstripe_term_index("A")
kr_matrixcolstripe_term_size("A")'
kr_matrixcolstripe_term_levels("A")'
kr_matrixcolstripe_term_omit("A")'
kr_matrixcolnumb("A", ("eq1", "y" \ "eq2", "x" \ "eq2", "" \ "eq3", "x" \ "", ""))
kr_matrixcoleqnumb("A", ("eq2" \ "eq1" \ "nosuch"))
kr_matrixcolfreeparm("A")'
kr_matrixcolnfreeparms("A"), kr_matrixcolnlfs("A"), kr_matrixrownlfs("A")
kr_matrixcolstripe_fvinfo("A")
kr_matrixcolstripe_fvinfo("A", J(3, 2, 0))
kr_matrixcolstripe_fvinfo("A", "x")
kr_matrix("F", J(1, 3, 0))
kr_matrixcolstripe("F", ("", "1.g" \ "", "2.g" \ "", "3.g"))
kr_matrixcolstripe_fvinfo("F", (5, . \ 1, 2 \ ., 7 \ 3, .))
kr_matrixcolstripe_fvinfo("F")
kr_matrixcolstripe_fvinfo("F", (6, . \ . , 1 \ ., . \ ., .))
kr_matrixcolstripe_fvinfo("F")
kr_matrixcolstripe_term_levels("F")
kr_matrixcolstripe_term_size("F")
kr_matrixcolstripe_term_index("F")
rows(kr_matrixcolstripe_split("nosuch", 12)), cols(kr_matrixcolstripe_split("nosuch", 12))
rows(kr_matrixcolstripe_term_index("nosuch")), cols(kr_matrixcolstripe_term_index("nosuch"))
kr_matrixcolnfreeparms("nosuch"), kr_matrixcolnlfs("nosuch")
kr_matrixcolnumb("nosuch", ("", "x"))
kr_matrixcolstripe_fvinfo("nosuch")
kr_matrixcolnumb("A", ("eq1", "y", "z"))
kr_matrixcoleqnumb("A", ("eq1", "eq2"))
kr_matrixcolstripe_split("A", "12")
kr_matrixcolstripe_split("r( x)", 12)
end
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
kr_matrixrowstripe_split("e(b)", 12)
kr_matrixcolstripe_split("e(b)", 12)
kr_matrixrowstripe_split("e(V)", 12)
kr_matrixcolnumb("e(V)", ("", "_cons"))
rows(kr_matrixrowstripe_term_index("e(b)")), kr_matrixrownlfs("e(b)")
kr_matrixcolnlfs("e(b)")
end
