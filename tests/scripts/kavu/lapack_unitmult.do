* Products with a unit matrix E(i,j): _crmult(), _crmultI(), _crImult()
* against the full products of numpy (lapack_unitmult.inc,
* tests/ref/kbi_lapack_ref.py), the zero and missing element rule, the
* processors setting and the faults.
quietly include lapack_unitmult.inc
kavu
/* X E(2,1) Y and X (E(2,1) + E(1,2)) Y; i = 2.9 is 2 */
_crmult(CX, 2, 1, CY) == CR21, _crmult(CX, 2.9, 1, CY, 1) == CS21
/* X E(3,2) for a 4 x 5 E, symmetrised for a 4 x 4 E; E(2,3) X */
_crmultI(CX, 3, 2, 4, 5) == CI32, _crmultI(CX, 3, 2, 4, 4, 1) == CIS32
_crImult(CX, 2, 3, 6, 30) == IC23, _crImult(CXY, 2, 3, 4, 4, 1) == ICS23
/* a zero in X hides a missing Y; a missing X marks its whole row */
X = (1, 0 \ 2, . \ 3, 4)
Y = (., 0, 5 \ 1, 2, 3)
_crmult(X, 2, 1, Y)
_crmult(X, 1, 2, Y)
_crmultI((0, . \ 2, 3), 2, 1, 2, 2)
_crImult((0, . \ 2, 3), 1, 1, 2, 2)
/* s 0, missing or NaN: no symmetrising and no test of its shape */
_crmult(CX, 2, 1, CY, 0) == CR21, _crmult(CX, 2, 1, CY, .) == CR21
/* empty results */
R = _crmult(J(0, 3, 0), 1, 1, (1, 2))
rows(R), cols(R)
R = _crmult((1, 2), 1, 1, J(1, 0, 0))
rows(R), cols(R)
/* faults */
_crmult(CX, 0.5, 1, CY)
_crmult(CX, ., 1, CY)
_crmult(CX, 5, 1, CY)
_crmult(CX, 1, 5, CY)
_crmult(CX, 1, 1, CY[1..3, .], 1)
_crmult(CX, (1, 2), 1, CY)
_crmult("x", 1, 1, CY)
_crmult(CX, 1, 1, CY, (1, 1))
_crmultI(CX, 3, 2, 5, 5, 1)
_crmultI(CX, 3, 2, 4, 5, 1)
_crmultI(CX, 3, 6, 4, 5)
_crmultI(CX, 3, 2, ., 5)
_crImult(CX, 2, 3, 4, 4, 1)
_crImult(CX, 7, 3, 6, 30)
_crImult(CX, 2, 31, 6, 30)
end
* the processors setting does not change the result (the rows run in
* pieces on threads)
quietly set processors `=min(4, c(processors_max))'
kavu
_crmult(CX, 2, 1, CY, 1) == CS21, _crmultI(CX, 3, 2, 4, 4, 1) == CIS32
end
quietly set processors 1
