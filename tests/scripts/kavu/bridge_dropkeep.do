* Dropping and keeping variables and observations from Kavu: numbers
* rounded half up, exact names, the estimation-sample variable refused, the
* empty and the all-variables lists; observation lists, ranges and
* selectors, with refused arguments leaving the data unchanged; and a
* variable of the user's named _delete left untouched by the marker.
set obs 8
generate a = _n
generate b = 10 * _n
generate c = 100 * _n
generate _delete = -_n
kavu
kr_dropvar(2.4)
kr_nvar()
kr_data(1, .)
kr_dropvar("a ")
kr_dropvar("nosuch")
kr_dropvar(5)
kr_dropvar(0.4)
kr_dropvar((1 \ 2))
kr_dropvar(J(1, 0, .))
kr_nvar()
kr_keepvar(.)
kr_nvar()
kr_dropobsin((2, 4) \ (7, 7))
kr_nobs()
kr_data(., 1)'
kr_dropobsin((3, 1))
kr_dropobsin(0)
kr_dropobsin(5)
kr_dropobsin((1, 2, 3))
kr_nobs()
kr_dropobsin(2.5)
kr_data(., (1, 3))
kr_keepobsin((3 \ 1))
kr_data(., (1, 3))
kr_keepobsin(.)
kr_dropobsin(J(0, 1, .))
kr_nobs()
kr_keepobsif((1 \ .))
kr_nobs()
kr_keepobsif((1 \ 0 \ 1))
kr_keepobsif(1)
kr_dropobsif((0 \ 1))
kr_data(., .)
end
set obs 5
replace a = _n
kavu
kr_dropobsif((1 \ 0 \ . \ 0 \ 2))
kr_data(., .)
kr_keepobsin(J(0, 2, .))
kr_nobs()
korva("set obs 2")
kr_nobs()
kr_dropobsin(.a)
kr_nobs()
kr_keepvar(J(1, 0, .))
kr_nvar()
end
* The estimation-sample variable is never dropped by number and stays with
* the variables kept.
set obs 3
generate x = _n
generate y = 2 * _n
generate t = 1
matrix m = (1)
matrix colnames m = x
ereturn post m, esample(t)
kavu
_kr_data(1, 3)
kr_dropvar(3)
kr_keepvar("x")
kr_nvar()
_kr_data(1, 2)
kr_dropvar(("x", "y"))
end
