* The name-list copy of kr_data() and kr_sdata() run in pieces on several
* threads gives what the copy on one thread gives, lags included, and the
* same as a loop over the cells.
set obs 5000
generate double x = _n
generate y = mod(_n, 7)
generate str8 s = "v" + string(_n)
char _dta[_TStvar] x
sort x
quietly set processors `=min(4, c(processors_max))'
kavu
A = kr_data(., "L.x x y")
S = kr_sdata(., "s y", 2)
end
quietly set processors 1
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
* Selected observations over several ranges (repeats included) are walked
* in pieces too: dropping rows with a missing value, keeping rows where a
* select variable is not zero, for the name list, the variable list and
* views, each as on one thread and as a loop over the cells finds them.
generate double z = cond(mod(_n, 13) == 0, ., _n)
quietly set processors `=min(4, c(processors_max))'
kavu
R = (1, 2000) \ (1500, 5000) \ (3, 3) \ (4990, .)
B = kr_data(R, "L.x z y", 0)
C = kr_data(R, "x z", "y")
D = kr_data(R, (1, 4), 0)
V = .
kr_view(V, R, "L.z x", 0)
VO = kr_viewobs(V)
VD = V[., .]
end
quietly set processors 1
kavu
B == kr_data(R, "L.x z y", 0), C == kr_data(R, "x z", "y"), D == kr_data(R, (1, 4), 0)
W = .
kr_view(W, R, "L.z x", 0)
VO == kr_viewobs(W), VD == W[., .]
/* the same rows as a loop over the cells */
E = J(0, 3, .)
F = J(0, 2, .)
G = J(0, 2, .)
for (r = 1; r <= rows(R); r++) {
    last = R[r, 2] == . ? 5000 : R[r, 2]
    for (k = R[r, 1]; k <= last; k++) {
        lag = k == 1 ? . : _kr_data(k - 1, 1)
        if (lag != . & _kr_data(k, 4) != .) E = E \ (lag, _kr_data(k, 4), _kr_data(k, 2))
        if (_kr_data(k, 2) != 0) F = F \ (_kr_data(k, 1), _kr_data(k, 4))
        if (_kr_data(k, 4) != .) G = G \ (_kr_data(k, 1), _kr_data(k, 4))
    }
}
B == E, C == F, D == G
rows(B), rows(C), rows(VO)
end
