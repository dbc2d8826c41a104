* _contrast_parse() and _margins_parse() after least-squares fits of a
* 3-level factor g and a 2-level factor h (g has equal frequencies, h 8
* and 4): contrast matrices of every coding, test groupings, margin rows,
* row names and comparisons, checked against R (contrast_parse.values):
* each coding with its grouping and names; polynomials equal to contr.poly
* of R up to the sign and length of rows (levels 1 2 3 with and without
* remap, levels 1 2 4); margin rows times e(b) equal to the level means;
* the refusals (user vectors too many or too long, an unknown option, no
* terms, a continuous variable, a factor not in the results).
quietly run contrast_parse.values
set obs 12
generate g = 1 + mod(_n, 3)
generate h = 1 + (_n > 8)
generate k = cond(g == 3, 4, g)
matrix Y = (3, 5.5, 2, 4.5, 7, 1.5, 6, 8.5, 2.5, 9, 4, 3.5)
generate y = Y[1, _n]
quietly _regress y i.g
kavu
M = P = S = R = N = F = .
for (i = 1; i <= 9; i++) {
    spec = ("r.g", "a.g", "ar.g", "g.g", "h.g", "j.g", "q.g", "rb3.g", "{g 1 -1 0}{g 1 1 -2}")[i]
    rc = _contrast_parse(spec, 0, 0, 0, M, P, S, R, N, F)
    printf("%s: rc %f, opflag %f\n", spec, rc, F)
    *M[1]
    *P[1]
    N[., 2]'
}
function unitrows(Q) return(Q :/ sqrt(rowsum(Q :^ 2)))
function samerows(Q, ref) return(mreldif(abs(rowsum(unitrows(Q) :* ref)), J(rows(ref), 1, 1)) < 1e-12)
for (i = 1; i <= 3; i++) {
    rc = _contrast_parse(("q.g", "p.g", "p.g, noremap")[i], 0, 0, 0, M, P, S, R, N, F)
    rc, samerows(*M[1], kr_matrix("ref_poly3"))
}
N
mreldif((R * kr_matrix("e(b)")')', kr_matrix("ref_mA")) < 1e-12
end
quietly _regress y i.k
kavu
for (i = 1; i <= 2; i++) {
    rc = _contrast_parse(("p.k", "p.k, noremap")[i], 0, 0, 0, M, P, S, R, N, F)
    rc, samerows(*M[1], kr_matrix("ref_poly124"))
}
N
end
quietly _regress y i.g
kavu
for (i = 1; i <= 6; i++) {
    spec = ("{g 1 -1 0}{g 1 0 -1}{g 0 1 -1}{g 1 1 -2}", "{g 1 -1 0 0}", "r.g, nosuch", ", atequations", "_cons", "r.g r.h")[i]
    rc = _contrast_parse(spec, 0, 0, 0, M, P, S, R, N, F)
    printf("%s: rc %f\n", spec, rc)
}
rc = _margins_parse("g", 0, 0, M, R, N, P, F)
rc, F
mreldif((R * kr_matrix("e(b)")')', kr_matrix("ref_mA")) < 1e-12
N
P
*M[1]
rc = _margins_parse("g, dunnett", 0, 0, M, R, N, P, F)
P
*M[1]
end
* Two factors: balanced and observed margins of g after y ~ g + h (h is
* unbalanced, so the balance flag of g h is 0).
quietly _regress y i.g i.h
kavu
rc = _margins_parse("g", 0, 0, M, R, N, P, F)
rc, F, mreldif((R * kr_matrix("e(b)")')', kr_matrix("ref_mBbal")) < 1e-12
rc = _margins_parse("g, asobserved", 0, 0, M, R, N, P, F)
rc, mreldif((R * kr_matrix("e(b)")')', kr_matrix("ref_mBobs")) < 1e-12
kr_local("m", kr_global("s(margins)"))
rc = _margins_parse("g h", 0, 0, M, R, N, P, F)
rc, F, rows(R), rows(P)
end
display "`m'"
* Interactions: Kronecker matrices, test groupings, simple effects and
* nesting, the cell margins after y ~ g##h.
quietly _regress y i.g##i.h
kavu
for (i = 1; i <= 6; i++) {
    spec = ("r.g#r.h", "g#h", "g@h", "r.g@h", "g|h", "g@r.h")[i]
    rc = _contrast_parse(spec, 0, 0, 0, M, P, S, R, N, F)
    printf("%s: rc %f, opflag %f\n", spec, rc, F)
    if (rc == 0) {
        *M[1]
        *P[1]
        N[., 2]'
    }
}
rc = _margins_parse("g#h", 0, 0, M, R, N, P, F)
rc, mreldif((R * kr_matrix("e(b)")')', kr_matrix("ref_mC")) < 1e-12
N[., 2]'
rows(*M[1]), rows(P)
for (i = 1; i <= 3; i++) {
    rc = _contrast_parse(("r.g / r.h", "r.g / r.h r.g#r.h /", "r.g / r.h")[i], 0, i < 3, 0, M, P, S, R, N, F)
    rc, S'
}
rc = _contrast_parse("_eqns, atequations", 1, 0, 0, M, P, S, R, N, F)
rc
end
* Posted coefficients without cell frequencies: the weights note, and
* asobserved is dropped with its note.
drop _all
matrix b = (1, 2, 4, 0.5)
matrix colnames b = 1b.g 2.g 3.g _cons
ereturn post b
kavu
rc = _contrast_parse("gw.g", 0, 0, 0, M, P, S, R, N, F)
rc
*M[1]
rc = _contrast_parse("r.g, asobserved", 0, 0, 0, M, P, S, R, N, F)
rc
kr_global("s(margins)")
end
ereturn clear
kavu
rc = _margins_parse("g", 0, 0, M, R, N, P, F)
rc
end
* Nesting with an empty cell (3.g with 2.h): within 2.h the row of 3.g is
* zero and the reference is the first level observed; the base of g is the
* same afterwards.
set obs 12
generate g = 1 + mod(_n, 3)
generate h = 1 + (_n > 8)
generate y = _n + mod(_n, 5)
drop if g == 3 & h == 2
quietly _regress y i.g##i.h
kavu
rc = _contrast_parse("g|h", 0, 0, 0, M, P, S, R, N, F)
rc
*M[1]
N[., 2]'
rc = _contrast_parse("r.g", 0, 0, 0, M, P, S, R, N, F)
*M[1]
end
* Three equations: equation(#2) keeps the rows in equation 2, _eqns gives
* one row per equation inside its own columns (no equation text for one
* equation), atequations repeats the rows per equation and refuses _eqns,
* an unknown equation is refused.
drop _all
set obs 12
generate g = 1 + mod(_n, 3)
matrix b = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
matrix colnames b = eq1:1b.g eq1:2.g eq1:3.g eq1:_cons eq2:1b.g eq2:2.g eq2:3.g eq2:_cons eq3:1b.g eq3:2.g eq3:3.g eq3:_cons
ereturn post b
kavu
rc = _margins_parse("g, equation(#2)", 0, 0, M, R, N, P, F)
rc
R
N
rc = _margins_parse("_eqns", 1, 0, M, R, N, P, F)
rc
R :!= 0
N
P
rc = _margins_parse("g, atequations", 0, 0, M, R, N, P, F)
rc, rows(R)
N
rc = _margins_parse("_eqns, atequations", 1, 0, M, R, N, P, F)
rc = _margins_parse("g, equation(nosuch)", 0, 0, M, R, N, P, F)
rc
rc = _contrast_parse("r.g, atequations", 0, 0, 0, M, P, S, R, N, F)
rc, rows(M), rows(P), rows(S), rows(R)
N
M[1] == M[2], M[2] == M[3], P[1] == P[3]
end
