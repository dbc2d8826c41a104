* The name-list copy of kr_data() and kr_sdata() run in pieces on several
* threads gives what the copy on one thread gives, lags included, and the
* same as a loop over the cells.
set obs 5000
generate double x = _n
generate y = mod(_n, 7)
generate str8 s = "v" + string(_n)
char _dta[_TStvar] x
sort x
set processors 4
kavu
A = kr_data(., "L.x x y")
S = kr_sdata(., "s y", 2)
end
set processors 1
kavu
A == kr_data(., "L.x x y")
S == kr_sdata(., "s y", 2)
rows(A), cols(A), rows(S), cols(S)
A[1, 1] == ., all(A[|2, 1 \ 5000, 1|] :== (1::4999)), all(A[., 2] :== (1::5000))
ok = 1
for (k = 1; k <= 5000; k++) {
    if (A[k, 3] != _kr_data(k, 2)) ok = 0
}
ok
S[1, 1], S[rows(S), 1]
end
