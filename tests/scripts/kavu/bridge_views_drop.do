* Global views follow the variables the dataset drops: drop, keep, the
* drop of the last variable and of every variable.
set obs 3
generate a = _n
generate b = 10 * _n
generate c = 100 * _n
generate d = 1000 * _n
kavu
V = W = .
kr_view(V, ., ("c", "d"))
kr_view(W, ., ("b", "d"))
V
end
drop a
kavu
V
W
kr_viewvars(V)
end
keep b d
kavu
V
W
end
drop d
kavu
V
W
V[1, 2] = 5
W
end
list
drop _all
kavu
V
W
end
