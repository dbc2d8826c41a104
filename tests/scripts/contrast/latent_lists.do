* The latent-variable name list from Kavu (_lvset, _lvadd, _lvlist,
* _lvnlevels, _lverrmsg) and the stripe-element rewriters (_msparse marks,
* dropped factor parts and refused factors; _kr_ms_unab full names).
set obs 3
generate price = _n
generate weight = _n
generate pw = _n
kavu
_lvset(("L1", "L2"))
_lvlist()
_lvnlevels()
_lvset(("F", "G"), (2, 0), 0)
_lvlist(), strofreal(_lvnlevels())
_lvset(("A", 33 * "x"))
_lvlist()
_lvset(("A", "a+b"))
_lvadd("H", 3.7)
_lvadd(("H", "K"), (5, .))
_lvlist(), strofreal(_lvnlevels())
_lvset()
cols(_lvlist()), cols(_lvnlevels())
_lverrmsg()
_lverrmsg(0)
_lverrmsg(1, 2)
_lverrmsg("x")
_lvset(J(2, 2, "A"))
_lvset(("A", "B"), ("1", "2"), 0)
end
* A full list is refused with 103 and keeps the names before.
drop _all
set maxvar 2048
kavu
N = J(1, 2049, "")
for (i = 1; i <= 2049; i++) N[i] = "V" + strofreal(i)
_lvset(N)
cols(_lvlist())
_lvset()
end
set obs 3
generate price = _n
generate weight = _n
generate pw = _n
kavu
E = ("1.g", "2.g#3.h", "3.g", "x", "eq1:2b.g")
for (m = 1; m <= 4; m++) {
    F = E
    printf("mark %f: rc %f\n", (1, 2, -1, -2)[m], _msparse(F, (1, 2, -1, -2)[m]))
    F
}
F = E
_msparse(F, 0, 0, 0, 1)
F
F = E
_msparse(F, 0, 0, 0, 2, 1)
F
F = E
_msparse(F, 0, 1, 1)
F
F = E
_msparse(F, 0, 0, 1)
F = ("1.g", "1x.g", "y")
_msparse(F, 1)
F
e = "1.we#c.pr"
_kr_ms_unab(e)
e
e = "1.p#c.weight"
_kr_ms_unab(e)
e
_kr_ms_unab(e, 0)
e = "nosuch"
_kr_ms_unab(e, 0)
e
end
* Varlists with latent variables: _lvparse splits the terms into plain
* names and latent pairs (latent part over observed part); _lvexpand
* settles the levels over the sample variable (touse leaves out 3.g) and
* names the factors and design columns. Errors: a variable not found, an
* option, the same value twice (3900), a sample name that is no variable
* (3500).
drop _all
set obs 6
generate y = _n
generate x = _n * 2
generate g = 1 + mod(_n, 3)
generate h = 1 + mod(_n, 2)
generate touse = g != 3
kavu
_lvset(("L", "M"))
A = B = C = .
_lvparse("y x L i.g L#c.x M", A, B)
A
B
_lvparse("y nosuch", A, B)
_lvparse("y nosuch", 0, A, B)
_lvparse("y, opt", A, B)
_lvparse("y", A, A)
_lvexpand("y L i.g L#c.x ib2.h", "touse", A, B, C)
A
B
C
_lvexpand("i.g bn.h", " ", 0, A, B, C)
A
B
_lvexpand("i(1 3).g", "", A, B, C)
A
B
_lvexpand("i.g", "nosuchvar", A, B, C)
_lvset()
end
