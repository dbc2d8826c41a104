* The row count of the optimiser's linear predictors: the first design or
* offset sets it, a design or offset of no rows included, and the output
* must have that many rows; only equations with neither take the output's.
kavu
X3 = (1, 2 \ 3, 4 \ 5, 6)
E2 = J(0, 2, 0)
E1 = J(0, 1, 0)
xb = J(5, 1, -1)
/* a design without rows, an output with rows: nothing is written */
_mopt_xbmat((&E2), 0, (1, 2), (NULL), 0, 0, xb)
xb'
xb = J(3, 2, -1)
_mopt_xbmat((&E2, &X3), (0, 0), (1, 2, 3, 4), (NULL, NULL), (0, 0), (0, 0), xb)
_mopt_xbmat((&X3, &E2), (0, 0), (1, 2, 3, 4), (NULL, NULL), (0, 0), (0, 0), xb)
/* an offset without rows */
_mopt_xbmat((NULL, &X3), (1, 0), (7, 1, 1), (&E1, NULL), (0, 0), (0, 0), xb)
_mopt_xbmat((NULL, NULL), (1, 1), (7, 8), (&E1, NULL), (0, 0), (0, 0), xb)
xb
/* an empty sample throughout */
xb0 = J(0, 2, 0)
_mopt_xbmat((&E2, NULL), (1, 1), (1, 2, 3, 4), (NULL, &E1), (0, 1), (0, 0), xb0)
(rows(xb0), cols(xb0))
/* equations without designs and offsets take the output's rows */
_mopt_xbmat((NULL, NULL), (1, 1), (7, 8), (NULL, NULL), (0, 0), (0.5, .), xb)
xb
/* _mopt_xb: the design's rows, then the offset's */
r = _mopt_xb(&E2, 0, (1, 2), 1, 2, NULL, 0, 0)
(rows(r), cols(r))
r = _mopt_xb(NULL, 1, 3, 1, 1, &E1, 0, 0)
(rows(r), cols(r))
_mopt_xb(&E2, 0, (1, 2), 1, 2, &(1 \ 2), 0, 0)
_mopt_xb(&X3, 0, (1, 2), 1, 2, &E1, 0, 0)
end
* The score and Hessian sums: a per-observation argument of one row serves
* every observation, but a design of one row is not read as many.
kavu
lnf = 0
X4 = (1, 2 \ 3, 4 \ 5, 6 \ 7, 8)
_mopt_vecsum(&(1, 2), 1, &(1 \ 2 \ 3 \ 4), 2, 1, lnf)
_mopt_oldvecsum(&(1, 2), 1, &(1 \ 2 \ 3 \ 4), 2, 1, lnf)
_mopt_matsum_xx(&(1, 2), 1, &(1 \ 2 \ 3 \ 4), 2, lnf)
_mopt_matsum_xy(&(1, 2), 1, &(3), 1, &(1 \ 2 \ 3 \ 4), 2, lnf)
_mopt_matsum_xy(&(1, 2), 1, &(3 \ 4 \ 5 \ 6), 1, NULL, 2, lnf)
_mopt_oldmatsum_xy(&(1, 2), 0, &(3 \ 4 \ 5 \ 6), 0, NULL, 2, lnf)
lnf
/* accepted: one-row scores or Hessian weights with designs and weights of N rows */
_mopt_vecsum(&X4, 1, &(1 \ 2 \ 3 \ 4), 2, 1, lnf)
_mopt_vecsum(NULL, 1, &(1 \ 2 \ 3 \ 4), 2, 1, lnf)
_mopt_vecsum(&(1, 2), 1, &(5), 2, 1, lnf)
_mopt_matsum_xx(&X4, 0, &(1 \ 2 \ 3 \ 4), 2, lnf)
_mopt_matsum_xy(&(1, 2), 0, &(3), 1, &(5), 2, lnf)
_mopt_matsum_xy(NULL, 1, &X4[., 1], 0, &(1 \ 2 \ 3 \ 4), 2, lnf)
lnf
end
