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
