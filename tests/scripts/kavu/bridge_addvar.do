* Adding variables from Kavu: types by word or width (rounded half up), one
* type for many names and the last type for the names beyond the types,
* refused types and names leaving no new variable, the underscore form's
* code, the estimation-sample variable kept last; and the dataset-changed
* counter of kr_updata().
set obs 2
generate a = 1
kavu
kr_addvar("double", ("d1", "d2", "d3"))
kr_addvar(("str10", "byte"), ("s1", "b1", "b2"))
kr_addvar((10, 10.5), ("w1", "w2"))
kr_addvar("strL", "L1")
kr_nvar()
kr_data(., (1, 2, 6))
kr_sdata(., (5, 8, 10))
end
foreach v of varlist _all {
    local t : type `v'
    display "`v' `t'"
}
kavu
kr_addvar("double", ("n1", "a"))
kr_nvar()
_kr_addvar("double", ("n1", "a"))
_kr_addvar("double", ("n1", "str5"))
kr_nvar()
kr_addvar(0, "n1")
kr_addvar(2046, "n1")
kr_addvar("string", "n1")
kr_addvar("double", ("n1", "bad name"))
kr_addvar("double", ("n1", "1x"))
kr_addvar("double", ("n1", ""))
kr_addvar(J(1, 0, .), "n1")
_kr_addvar("double", ("n1", "n.2"))
kr_nvar()
kr_addvar("double", "n1", (1, 2))
kr_addvar("double", ("n1" \ "n2"))
kr_addvar("double", 1)
kr_addvar(1 + 2i, "n1")
rows(kr_addvar("byte", J(1, 0, "")))
cols(kr_addvar("byte", J(1, 0, "")))
kr_updata(0)
kr_updata()
kr_addvar("int", "__hidden")
kr_updata()
kr_addvar("int", "visible", 1)
kr_updata() != 0
kr_updata(0)
kr_updata(1)
kr_updata()
kr_updata((1, 2))
kr_updata("x")
end
* The estimation-sample variable stays last and the numbers returned name
* the new variables where they end up.
drop _all
set obs 3
generate x = _n
generate t = 1
matrix m = (1)
matrix colnames m = x
ereturn post m, esample(t)
kavu
kr_addvar("double", ("y", "z"))
kr_nvar()
_kr_data(1, 4)
end
foreach v of varlist _all {
    display "`v'"
}
