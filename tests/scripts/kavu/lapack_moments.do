* _cov_ms() and _cov_ss(): third and fourth central moments against numpy
* (lapack_moments.inc, tests/ref/kbi_lapack_ref.py), weighted and not, on
* one thread and on several, with the faults.
quietly include lapack_moments.inc
kavu
/* a 4 x 2 fixture with means (1.5, 2.5) */
mreldif(_cov_ms(X4, M4), MS4) < 1e-15, mreldif(_cov_ss(X4, M4, S4), SS4) < 1e-15
_cov_ms(X4, M4)
/* a 1 x 1 weight is ignored; only the upper triangle of S is read */
_cov_ms(X4, 7, M4) == _cov_ms(X4, M4)
S4b = S4
S4b[2, 1] = 99
_cov_ss(X4, M4, S4b) == _cov_ss(X4, M4, S4)
/* weighted and unweighted on 200 observations */
mreldif(_cov_ms(X, Wt, M), MSw) < 1e-12, mreldif(_cov_ss(X, Wt, M, S), SSw) < 1e-12
mreldif(_cov_ms(X, M1), MS1) < 1e-12, mreldif(_cov_ss(X, M1, S1), SS1) < 1e-12
issymmetric(_cov_ss(X, Wt, M, S)), rows(_cov_ss(X, M, S)), cols(_cov_ms(X, M))
/* p = 1 */
_cov_ss((1 \ 2 \ 4), 2, 1) == ((1 + 0 + 16) / 3 - 1)
/* weights summing to 0 give missing elements */
_cov_ms(X4, (1 \ -1 \ 1 \ -1), M4)
/* faults */
_cov_ms(X4, (1 \ 2 \ 3), M4)
_cov_ms(X4, ("a" \ "b" \ "c" \ "d"), M4)
_cov_ms(X4, (1, 2, 3))
_cov_ms(X4, (1.5 \ 2.5))
_cov_ms("x", M4)
_cov_ss(X4, M4, S4[1, .])
_cov_ss(X4, M4, J(3, 3, 0))
_cov_ss(X4, M4, "s")
MSp = _cov_ms(X, Wt, M)
SSp = _cov_ss(X, Wt, M, S)
end
* threads give the one-thread results within 1e-13
quietly set processors `=min(4, c(processors_max))'
kavu
mreldif(_cov_ms(X, Wt, M), MSp) < 1e-13, mreldif(_cov_ss(X, Wt, M, S), SSp) < 1e-13
mreldif(_cov_ss(X, Wt, M, S), SSw) < 1e-12
end
* with more pairs than vxvarpar the threads split the elements (here in the
* middle of a row of pairs), each summed as on one thread: the same results
quietly set vxvarpar 1
kavu
_cov_ms(X, Wt, M) == MSp, _cov_ss(X, Wt, M, S) == SSp
end
quietly set vxvarpar -1
quietly set processors 1
