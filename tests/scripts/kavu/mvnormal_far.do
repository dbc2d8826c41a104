* Limits of any size at or beyond the bound of 1000 count as infinite: the
* probabilities and derivatives are those at the bound (0 where the limit is
* one of the pair of a correlation derivative), not 0 or "." from the squares
* of 1e300 or of maxdouble() overflowing. For each limit: the rectangle
* probability with two such variables, the orthant and rectangle gradients
* with two such limits, the mean-covariance gradient with such a limit over
* a standard deviation below 1 (two variables, then one), the second
* derivatives with the limit on the pair of the correlation, and those with
* the limit on another variable.
kavu
function vv(R) {
    n = rows(R); v = J(1, n*(n+1)/2, 0); p = 1
    for (k=1; k<=n; k++) for (j=k; j<=n; j++) { v[p] = R[j,k]; p++ }
    return(v)
}
R = (1, .2, .1, .3 \ .2, 1, .25, .1 \ .1, .25, 1, .2 \ .3, .1, .2, 1)
dU = dR = dL = dM = dV = .
for (k=1; k<=4; k++) {
    x = (1e300, -1e300, maxdouble(), -maxdouble())[k]
    b = (x > 0 ? 1000 : -1000)
    p0 = mvnormal((-x, -x, -1), (x, x, .2), vv(R[1..3, 1..3])) == mvnormal((-b, -b, -1), (b, b, .2), vv(R[1..3, 1..3]))
    mvnormalderiv((x, x, .2, .1), vv(R), dU, dR); G = (dU, dR)
    mvnormalderiv((b, b, .2, .1), vv(R), dU, dR); g1 = G == (dU, dR)
    mvnormalderiv((-x, -x, -1, 0), (x, x, .2, .1), vv(R), dL, dU, dR); G = (dL, dU, dR)
    mvnormalderiv((-b, -b, -1, 0), (b, b, .2, .1), vv(R), dL, dU, dR); g2 = G == (dL, dU, dR)
    mvnormalcvderiv((-x, -1), (x, .5), (0, 0), (.25, .1, 1), dL, dU, dM, dV); G = (dL, dU, dM, dV)
    mvnormalcvderiv((-b, -1), (b, .5), (0, 0), (.25, .1, 1), dL, dU, dM, dV); g3 = G == (dL, dU, dM, dV)
    mvnormalcvderiv(-1, x, 0, .25, dL, dU, dM, dV); G = (dL, dU, dM, dV)
    mvnormalcvderiv(-1, b, 0, .25, dL, dU, dM, dV); g4 = G == (dL, dU, dM, dV)
    D = J(1, 10, 9); mvnormal_dfdcorr2((x, .2, -.1, .4), R, 0, 2, D)
    E = J(1, 6, 9); mvnormal_df2dcorr((.3, .2, -.1, x), R, 3, 1, E)
    D1 = D2 = J(1, 10, 9); mvnormal_dfdcorr2((.3, x, -.1, .4), R, 0, 2, D1); mvnormal_dfdcorr2((.3, b, -.1, .4), R, 0, 2, D2)
    h = (mvnormal_df2dlimit((.3, x, -.1, .4), R, 0, 0), mvnormal_df2dlimitcorr((.3, x, -.1, .4), R, 0, 2, 3)) == (mvnormal_df2dlimit((.3, b, -.1, .4), R, 0, 0), mvnormal_df2dlimitcorr((.3, b, -.1, .4), R, 0, 2, 3))
    printf("%g %g %g %g %g %g %g %g %g\n", p0, g1, g2, g3, g4, D == J(1, 10, 0), E == J(1, 6, 0), D1 == D2, h)
}
end
