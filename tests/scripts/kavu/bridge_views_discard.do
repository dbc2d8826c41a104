* Views over factor-variable terms keep their lists when a command frees
* its own lists (_tobit here). When discard clears every slot of the
* factor-variable lists, the views let go of their lists first, so their
* cells read as missing and dropping or copying them touches no freed
* memory; a view made afterwards reads the data again.
set obs 4
generate a = 1 + mod(_n, 2)
generate double x = _n
char _dta[_TStvar] x
sort x
kavu
X = .
kr_view(X, ., "i.a x")
X
S = .
kr_subview(S, X, ., (1, 3))
end
quietly _tobit x i.a, ll(1)
kavu
X
end
discard
kavu
X
S
Y = X
X = .
Y
Y = S = .
kr_view(X, ., "i.a L.x")
X
end
discard
kavu
X = .
end
display "done"
