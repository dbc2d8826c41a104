* Blocks of the dataset from Kavu: observation ranges, variable lists by
* number and by name, select variables (0, -1, a variable), storing by
* storage type and the conformability of the stored matrix.
set obs 5
generate double x = _n
generate byte y = cond(_n == 2, 0, _n * 10)
generate str3 s = cond(_n == 3, "", "s" + string(_n))
replace x = . in 4
kavu
kr_data(., .)
kr_data(., (1, 2.9))
kr_data((1 \ 3), 1)
kr_data((., .), 1)
kr_data((2, 4) \ (1, 1), (1, 2))
rows(kr_data((3, 2), 1)), rows(kr_data((6, 5), 1)), rows(kr_data(J(0, 1, .), 1)), cols(kr_data(., J(1, 0, .)))
kr_data((3, 1), 1)
kr_data((7, 6), 1)
kr_data(0.5, 1)
kr_data(1, 0.5)
kr_data(., (1, 2), 0)
kr_data(., (1, 2), 2)
kr_data(., (1, 2), "y")
kr_data(., (1, 2), " ")
kr_data(., (1, 3), 0)
kr_sdata(., 3)
kr_sdata(., (3, 1), 0)
kr_sdata(., 3, 0)
kr_data(., ("x y"))
kr_data(., ("x", "y"))
kr_data(., "nosuch")
kr_data(., ("x", "nosuch"), 1)
kr_store((1 \ 2), (1, 2), (100, 100.7 \ 200, 300))
kr_data((1, 2), (1, 2))
kr_store(., "y", 2, J(4, 1, 7))
kr_store(., "y", "y", J(3, 1, 7))
kr_data(., 2)
kr_store(., 2, 0, J(5, 1, 1))
kr_store(., 2, J(4, 1, 1))
kr_sstore((1, 2), 3, ("a" \ "bcdef"))
kr_store(1, 3, 5)
kr_sstore(1, 1, "z")
kr_sdata(., 3)
kr_data(1, 1)
kr_data(., 1, (1, 2))
kr_data(1, (1 \ 2))
kr_data(1, 1, 1.5)
end
kavu: kr_nvar(), kr_nobs()
generate t = 1
matrix b = (1)
matrix colnames b = x
ereturn post b, esample(t)
kavu: kr_nvar(), kr_nobs(), c("k")
kavu: kr_nvar(1)
