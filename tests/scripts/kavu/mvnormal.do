* Kavu's multivariate normal probabilities, their first and second
* derivatives, the GHK simulator and Halton points. Reference values from
* scipy (mvnormal.inc, made by tests/ref/kbi_mvnormal_ref.py: its bivariate
* normal and adaptive quadrature); derivatives also against central
* differences of the probabilities themselves.
quietly include mvnormal.inc
kavu
function vv(R) {
    n = rows(R); v = J(1, n*(n+1)/2, 0); p = 1
    for (k=1; k<=n; k++) for (j=k; j<=n; j++) { v[p] = R[j,k]; p++ }
    return(v)
}
function full(v, n) {
    R = J(n, n, 0); p = 1
    for (k=1; k<=n; k++) for (j=k; j<=n; j++) { R[j,k] = R[k,j] = v[p]; p++ }
    return(R)
}
function maxabs(x) return(rowmaxabs(colmaxabs(x)))
/* Probabilities against scipy: equicorrelated orthants at 0 are 1/(d+1) */
abs(mvnormal((0,0), (1, .5, 1)) - 1/3) < 1e-12, abs(EQ2 - 1/3) < 1e-9
e4 = vv(J(4,4,.5) + .5*I(4)); e6 = vv(J(6,6,.5) + .5*I(6))
abs(mvnormal(J(1,4,0), e4) - 1/5) < 1e-6, abs(mvnormal(J(1,6,0), e6) - 1/7) < 1e-5
abs(EQ4 - 1/5) < 1e-12
maxabs(mvnormalqp(OU3, OR3, 40) - OP3) < 1e-8, maxabs(mvnormal(OU3, OR3) - OP3) < 1e-5
maxabs(mvnormal(OU4, OR4) - OP4) < 1e-6, maxabs(mvnormalqp(OU4, OR4, 1000) - OP4) < 1e-9
maxabs(mvnormal(NU4, NR4) - NP4) < 1e-6
maxabs(mvnormal(BL2, BU2, BR2) - BP2) < 1e-8, maxabs(mvnormalqp(BL3, BU3, BR3, 40) - BP3) < 1e-8
/* (a rectangle of an ill-conditioned matrix: the 128-point grid meets 1e-5) */
maxabs(mvnormal(BL4, BU4, BR4) - BP4) < 1e-5, maxabs(mvnormalqp(BL4, BU4, BR4, 1000) - BP4) < 1e-8
abs(mvnormalcvqp(CL3, CU3, CM3, CV3, 40) - CP3) < 1e-8, abs(mvnormalcv(CL4, CU4, CM4, CV4) - CP4) < 1e-6
/* One variable; infinite and missing limits */
mvnormal((-1 \ 0 \ 1.5), 1)' == normal((-1, 0, 1.5))
R3 = (1, .3, .2, 1, .4, 1)
mvnormal((1000, 5000, 1000 \ 0, 1e6, 1000 \ 3, 1, -1000 \ ., 0, 0), R3)'
mvnormal((1000, ., 1000), (R3 \ R3 \ R3))'
mvnormal((999.9, 1000, 1000), R3) == normal(999.9)
/* Correlation rows: diagonal within 1e-8, entries at most 1 + 1e-8 */
mvnormal((0, 0), (1.000000005, .5, 1)), mvnormal((0, 0), (1.0001, .5, 1)), mvnormal((0, 0), (1, 1.0001, 1))
mvnormal((0,0,0), (1,-.9,-.9,1,-.9,1)), mvnormal((0,0,0), (1,-.9,-.9,1,-.9,1 \ R3))'
/* Grid sizes */
mvnormalqp((0, 0, 0, 0), e4, 2.9)
mvnormalqp((0, 0, 0, 0), e4, 3.7) == mvnormalqp((0, 0, 0, 0), e4, 3)
mvnormalqp((0, 0, 0, 0), e4, 5001)
abs(mvnormalqp((0, 0, 0, 0), e4, 5000) - 1/5) < 1e-9
mvnormalqp((0, 0 \ 1, 1), (1, .5, 1), .)'
mvnormalqp((0, 0), (1, .5, 1), "12")
mvnormalqp((0, 0), (1, .5, 1), (12, 13))
/* Shapes: broadcasting, empty and too large problems, bad arguments */
mvnormal((.1, .2, .3), (R3 \ (1, .1, .1, 1, .1, 1) \ (1, 0, 0, 1, 0, 1)))'
mvnormal((.1, .2, .3 \ 0, 0, 0), (R3 \ R3 \ R3))
r = mvnormal(J(0, 3, 0), J(0, 6, 0)); rows(r), cols(r)
mvnormal(J(0, 3, 0), R3)
mvnormal(J(2, 0, 0), J(2, 0, 0))
mvnormal(J(1, 51, 0), J(1, 51*52/2, 0))
mvnormal((0, 0), (1, .5))
mvnormal(("a", "b"), (1, .5, 1))
mvnormal(1)
mvnormalcv(1, 2, 3)
/* Rectangles: a swapped pair is negative; means and covariances */
mvnormal((1, -1), (0, 1), (1, .5, 1)) < 0, mvnormal((1, 1), (0, 0), (1, .5, 1)) > 0
abs(mvnormal((1, -1), (0, 1), (1, .5, 1)) + mvnormal((0, -1), (1, 1), (1, .5, 1))) < 1e-15
mvnormalcv(1, 3, 1, 4) == normal(1) - .5
V = (1, .2, 4 \ 2, .1, 1); c = mvnormalcv((0, 0), (1, 1), (0, 0), V); V
abs(c[1] - mvnormal((0, 0), (1, .5), (1, .1, 1))) < 1e-15
mvnormalcv((0, 0), (1, 1), (0, 0), (1, .2, -1)), mvnormalcv((0, 0), (1, 1), (0, 0), (0, 0, 1))
/* One variable: a variance of 0 or below has no standardised limits, the result is missing (per row with V by rows) */
mvnormalcv(-1, 1, 0, 0), mvnormalcv(-1, 1, 0, -1), mvnormalcv(-1, 0, 0, 0), mvnormalcv(-1, 2, 0, 0)
c = mvnormalcv((-1 \ -1), (1 \ 1), (0 \ 0), (0 \ 4)); c[1] >= ., reldif(c[2], normal(.5) - normal(-.5)) < 1e-14
/* One shared V: a first row with a missing limit or mean is missing, the other rows are as when computed alone */
V2 = (4, 1, 1); V3 = (1, .5, .5, 1, .5, 1); Vn = (1, -.9, -.9, 1, -.9, 1)
c = mvnormalcv((., 0 \ 0, 0 \ -1, -.5), (1, 1), (0, 0), V2); c[1] >= ., c[2::3] == mvnormalcv((0, 0 \ -1, -.5), (1, 1), (0, 0), V2)
c = mvnormalcv((-1, -1), (., 1 \ 1, 1 \ 2, .5), (0, 0), V2); c[1] >= ., c[2::3] == mvnormalcv((-1, -1), (1, 1 \ 2, .5), (0, 0), V2)
c = mvnormalcv((0, 0, 0), (1, 1, 1), (., 0, 0 \ 0, 0, 0 \ .1, .2, .3), V3); c[1] >= ., c[2::3] == mvnormalcv((0, 0, 0), (1, 1, 1), (0, 0, 0 \ .1, .2, .3), V3)
mvnormalcv((., 0, 0 \ 0, 0, 0), (1, 1, 1), (0, 0, 0), Vn)'
mvnormal((-1000, -1000, -1000, -1000), (1000, 1000, 1000, 1000), e4), mvnormal((1000, -1, -1, -1), (2000, 1, 1, 1), e4)
/* The result does not depend on the number of processors */
U = (J(2000, 1, 0), J(2000, 1, .3), J(2000, 1, -.2), (1::2000) / 1000)
korva("quietly set processors 1")
p1 = mvnormal(U, e4); b1 = mvnormal(-U, U, vv(full(GR4, 4)))
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
p8 = mvnormal(U, e4); b8 = mvnormal(-U, U, vv(full(GR4, 4)))
korva("quietly set processors 1")
p1 == p8, b1 == b8, rows(p1)
/* Gradients against the reference probabilities differenced */
dU = dR = dL = dM = dV = .
mvnormalderiv(GU3, GR3, dU, dR)
maxabs(dU - GDU3) < 1e-6, maxabs(dR - GDR3) < 1e-6
mvnormalderiv(GU4, GR4, dU, dR)
maxabs(dU - GDU4) < 1e-6, maxabs(dR - GDR4) < 1e-6
mvnormalderiv(HL3, HU3, GR3, dL, dU, dR)
maxabs(dL - HDL3) < 1e-6, maxabs(dU - HDU3) < 1e-6, maxabs(dR - HDR3) < 1e-6
mvnormalderiv(HL4, HU4, GR4, dL, dU, dR)
maxabs(dL - HDL4) < 1e-6, maxabs(dU - HDU4) < 1e-6, maxabs(dR - HDR4) < 1e-6
mvnormalcvderiv(KL, KU, KM, KV, dL, dU, dM, dV)
maxabs(dL - KDL) < 1e-6, maxabs(dU - KDU) < 1e-6, maxabs(dM - KDM) < 1e-6, maxabs(dV - KDV) < 1e-6
maxabs(dM + dL + dU) < 1e-15
/* ... and against central differences of mvnormal() itself */
function cdiff(real scalar form, real matrix A, real matrix B, real matrix C, real matrix D, real scalar arg) {
    h = 1e-5
    X = (arg==1 ? A : (arg==2 ? B : (arg==3 ? C : D)))
    G = J(1, cols(X), 0)
    for (k=1; k<=cols(X); k++) {
        E = J(1, cols(X), 0); E[k] = h
        if (form == 1) {
            G[k] = arg == 1 ? (mvnormalqp(A+E, B, 1000) - mvnormalqp(A-E, B, 1000)) : (mvnormalqp(A, B+E, 1000) - mvnormalqp(A, B-E, 1000))
        }
        else if (form == 2) {
            if (arg == 1) G[k] = mvnormalqp(A+E, B, C, 1000) - mvnormalqp(A-E, B, C, 1000)
            else if (arg == 2) G[k] = mvnormalqp(A, B+E, C, 1000) - mvnormalqp(A, B-E, C, 1000)
            else G[k] = mvnormalqp(A, B, C+E, 1000) - mvnormalqp(A, B, C-E, 1000)
        }
        else {
            if (arg == 1) G[k] = mvnormalcvqp(A+E, B, C, D, 1000) - mvnormalcvqp(A-E, B, C, D, 1000)
            else if (arg == 2) G[k] = mvnormalcvqp(A, B+E, C, D, 1000) - mvnormalcvqp(A, B-E, C, D, 1000)
            else if (arg == 3) G[k] = mvnormalcvqp(A, B, C+E, D, 1000) - mvnormalcvqp(A, B, C-E, D, 1000)
            else G[k] = mvnormalcvqp(A, B, C, D+E, 1000) - mvnormalcvqp(A, B, C, D-E, 1000)
        }
    }
    return(G / (2*h))
}
function nodiag(g, d) {
    p = 1
    for (k=1; k<=d; k++) { g[p] = 0; p = p + d - k + 1 }
    return(g)
}
for (d=3; d<=4; d++) {
    u = (d==3 ? GU3 : GU4); R = (d==3 ? GR3 : GR4); l = (d==3 ? HL3 : HL4); b = (d==3 ? HU3 : HU4)
    mvnormalderivqp(u, R, dU, dR, 1000)
    printf("d=%g upper  %g %g\n", d, maxabs(dU - cdiff(1, u, R, 0, 0, 1)) < 1e-6, maxabs(dR - nodiag(cdiff(1, u, R, 0, 0, 2), d)) < 1e-6)
    mvnormalderivqp(l, b, R, dL, dU, dR, 1000)
    printf("d=%g box    %g %g %g\n", d, maxabs(dL - cdiff(2, l, b, R, 0, 1)) < 1e-6, maxabs(dU - cdiff(2, l, b, R, 0, 2)) < 1e-6, maxabs(dR - nodiag(cdiff(2, l, b, R, 0, 3), d)) < 1e-6)
}
mvnormalcvderivqp(KL, KU, KM, KV, dL, dU, dM, dV, 1000)
maxabs(dL - cdiff(3, KL, KU, KM, KV, 1)) < 1e-6, maxabs(dU - cdiff(3, KL, KU, KM, KV, 2)) < 1e-6, maxabs(dM - cdiff(3, KL, KU, KM, KV, 3)) < 1e-6, maxabs(dV - cdiff(3, KL, KU, KM, KV, 4)) < 1e-6
/* Closed forms of one and two variables; far limits */
mvnormalderiv(.7, 1, dU, dR)
dU == normalden(.7), dR
rho = .4; s = sqrt(1 - rho^2)
mvnormalderiv((.3, -.6), (1, rho, 1), dU, dR)
maxabs(dU - (normalden(.3)*normal((-.6-rho*.3)/s), normalden(-.6)*normal((.3+rho*.6)/s))) < 1e-15
abs(dR[2] - exp(-(.09 + 2*rho*.18 + .36)/(2*s^2))/(2*3.141592653589793*s)) < 1e-15, dR[1], dR[3]
mvnormalderiv((.3, -38, .2), R3, dU, dR)
dU[2], dR[2], dR[5]
/* Screening: bad rows are missing, a bad shared input spoils every row */
mvnormalderiv((.1, .2, .3 \ ., 0, 0), R3, dU, dR)
dU
mvnormalderiv((.1, .2, .3 \ 0, 0, 0), (R3 \ 1, .3, .2, 1.00000003, .4, 1), dU, dR)
dR
mvnormalderiv((.1, .2, .3), (1, .3, .2, 1.000000005, .4, 1), dU, a = .)
mvnormalderiv((.1, .2, .3), R3, dU, b = .)
a == b
mvnormalderiv((.1, .2, .3 \ 0, 0, 0), (1, .3, .2, 1.00000003, .4, 1), dU, dR)
dU
mvnormalderiv((.1, .2, .3 \ 0, 1, -1), R3, a = ., b = .)
mvnormalderiv((.1, .2, .3 \ 0, 1, -1), (R3 \ R3), c = ., d = .)
a == c, b == d
mvnormalderiv((.1, .2, .3), (1, 1, .2, 1, .4, 1), dU, dR)
dU
mvnormalderivqp((.1, .2, .3), R3, dU, dR, .)
dR
mvnormalcvderiv((0, 0 \ 0, 0), (1, 1 \ 1, 1), (0, 0), (1, .2, 1 \ 0, 0, 1), dL, dU, dM, dV)
dV
/* qp2 changes only the correlation and covariance derivatives */
mvnormalderivesqp2(GU4, GR4, a = ., b = ., 100, 100)
mvnormalderivesqp2(GU4, GR4, c = ., d = ., 100, 30)
a == c, b == d
mvnormalderivesqp2(KL, KU, KM, KV, a1 = ., a2 = ., a3 = ., a4 = ., 20, 20)
mvnormalderivesqp2(KL, KU, KM, KV, b1 = ., b2 = ., b3 = ., b4 = ., 20, 5)
a1 == b1, a2 == b2, a3 == b3, a4 == b4
/* Gradient shapes and argument faults */
mvnormalderiv(J(0, 3, 0), J(0, 6, 0), dU, dR)
rows(dU), cols(dU), rows(dR), cols(dR)
mvnormalderiv(J(1, 51, 0), J(1, 1326, 0), dU, dR)
mvnormalderiv((0, 0), (1, 0, 0, 1), dU, dR)
mvnormalderivqp((0, 0), (1, .5, 1), dU, dR, 2.9)
mvnormalderivqp((0, 0), (1, .5, 1), dU, dR, (3, 4))
mvnormalderiv((0, 0), (1, .5, 1), dU)
/* An output that is also an input, or a second output, is refused: the
   outputs are replaced before the inputs are read */
Ua = (.1, .2 \ .3, -.4); Ra = (1, .5, 1); Aa = (-1, -1); Ma = (0, 0); dA = .
mvnormalderiv(Ua, Ra, Ua, dR)
mvnormalderiv(Ua, Ra, dU, Ra)
mvnormalderiv(Ua, Ra, dU, dU)
mvnormalderivqp(Ua, Ra, dU, Ua, 20)
mvnormalderiv(Aa, Ua, Ra, Ua, dU, dR)
mvnormalderivesqp2(Aa, Ua, Ra, dA, dA, dR, 20, 20)
mvnormalcvderiv(Aa, Ua, Ma, Ra, dL, dU, dM, Ra)
mvnormalcvderivqp(Aa, Ua, Ma, Ra, Ma, dU, dM, dV, 20)
Ua == (.1, .2 \ .3, -.4), Ra == (1, .5, 1)
/* Second derivatives: the two-variable formula, differences of the gradient */
u2 = (.3, -.5); r = .35; s1 = sqrt(1 - r^2); q1 = (u2[2] - r*u2[1])/s1
abs(mvnormal_df2dlimit(u2, (1, 0 \ r, 1), 0, 0) - (-u2[1]*normalden(u2[1])*normal(q1) - normalden(u2[1])*normalden(q1)*r/s1)) < 1e-14
mvnormal_df2dlimit(.3, 1, 0, 0)
u = (.3, -.2, 1.1, .4, .7)
Rf = (1,.2,-.3,.4,.1 \ .2,1,.1,.25,.3 \ -.3,.1,1,-.2,.15 \ .4,.25,-.2,1,.2 \ .1,.3,.15,.2,1)
function dgrad(u, Rf, real scalar which, real scalar lim, real scalar k, real scalar l) {
    h = 1e-5; n = cols(u); dU = dR = .
    if (lim) {
        E = J(1, n, 0); E[k] = h
        mvnormalderivqp(u+E, vv(Rf), dU, dR, 1000); a = (dU, dR)
        mvnormalderivqp(u-E, vv(Rf), dU, dR, 1000); b = (dU, dR)
    }
    else {
        E = J(n, n, 0); E[k,l] = E[l,k] = h
        mvnormalderivqp(u, vv(Rf+E), dU, dR, 1000); a = (dU, dR)
        mvnormalderivqp(u, vv(Rf-E), dU, dR, 1000); b = (dU, dR)
    }
    return((a[which] - b[which])/(2*h))
}
/* d2F/drho(0,2) d theta, the pairs whose larger index is 0 or 2 included */
D = J(1, 15, -9); D2 = J(1, 10, -9)
mvnormal_dfdcorr2(u, Rf, 0, 2, D, 1000)
mvnormal_df2dcorr(u, Rf, 2, 0, D2, 1000)
pos = 5 + 3
ok = 1
for (t=1; t<=5; t++) ok = ok & abs(D[t] - dgrad(u, Rf, pos, 1, t, 0)) < 1e-6
ok
p = 1; ok = 1
for (k=1; k<=5; k++) for (l=k+1; l<=5; l++) {
    g = dgrad(u, Rf, pos, 0, k, l)
    ok = ok & abs(D[5+p] - g) < 1e-6 & abs(D2[p] - g) < 1e-6
    p++
}
ok, D[5+1] != 0, D[5+5] != 0
D = J(1, 15, -9)
mvnormal_dfdcorr2(u, Rf, 1, 3, D, 1000)
p = 1; ok = 1
for (k=1; k<=5; k++) for (l=k+1; l<=5; l++) {
    ok = ok & abs(D[5+p] - dgrad(u, Rf, 5 + 8, 0, k, l)) < 1e-6
    p++
}
ok
abs(mvnormal_df2dlimitcorr(u, Rf, 1, 3, 2, 1000) - dgrad(u, Rf, 5 + 8, 1, 3, 0)) < 1e-6
abs(mvnormal_df2dlimitcorr(u, Rf, 3, 1, 1, 1000) - dgrad(u, Rf, 5 + 8, 1, 2, 0)) < 1e-6
abs(mvnormal_df2dlimit(u, Rf, 1, 1, 1000) - dgrad(u, Rf, 2, 1, 2, 0)) < 1e-6
abs(mvnormal_df2dlimit(u, Rf, 3, 1, 1000) - dgrad(u, Rf, 4, 1, 2, 0)) < 1e-6
mvnormal_df2dlimitcorr(u, Rf, 2, 2, 1)
/* The caller's R is not touched; its upper triangle is not read */
Ru = Rf; Ru[1, 2] = .; Ru[2, 5] = 7
mvnormal_df2dlimit(u, Ru, 0, 1) == mvnormal_df2dlimit(u, Rf, 0, 1), Ru[1, 2], Ru[2, 5]
mvnormal_df2dlimit(u, Rf, 2.7, 1) == mvnormal_df2dlimit(u, Rf, 2, 1)
mvnormal_df2dlimit((u[1..4], .), Rf, 0, 1)
D = J(1, 10, 5)
mvnormal_df2dcorr(u[1..3], Rf[1..3, 1..3], 0, 1, D3 = J(1, 3, 5))
D3
mvnormal_df2dcorr((u[1..4], .), Rf, 0, 1, D)
D
/* Grid sizes, dimensions and argument faults */
mvnormal_df2dlimit(u, Rf, 0, 1, 5000.9) == mvnormal_df2dlimit(u, Rf, 0, 1, 5000)
mvnormal_df2dlimit(u, Rf, 0, 1, 2.9)
mvnormal_df2dlimit(u, Rf, 0, 1, .)
mvnormal_df2dlimit(u, Rf, 5, 1)
mvnormal_df2dcorr(u, Rf, 0, 5, J(1, 10, 0))
mvnormal_dfdcorr2(u, Rf, -1, 2, J(1, 15, 0))
mvnormal_df2dcorr(u, Rf, 0, 1, J(1, 15, 0))
mvnormal_df2dcorr(u, Rf, 0, 1, J(1, 10, "a"))
mvnormal_df2dcorr(u, Rf, 0, 1, J(2, 5, 0))
mvnormal_df2dlimit(("a", "b"), I(2), 0, 1)
mvnormal_df2dlimit(u, Rf, "0", 1)
mvnormal_df2dlimit(u, Rf[1..4, .], 0, 1)
mvnormal_df2dlimit(J(1, 51, 0), I(51), 0, 1)
R13 = I(13); for (k=1; k<13; k++) R13[k, k+1] = R13[k+1, k] = .3
mvnormal_dfdcorr2(J(1, 13, .5), R13, 0, 1, D13 = J(1, 91, 0), 20)
missing(D13), rowsum(D13 :== 0)
mvnormal_dfdcorr2(J(1, 14, .5), .2 * J(14, 14, 1) + .8 * I(14), 0, 1, J(1, 105, 0), 20)
/* GHK: one variable in closed form */
p = _ghk(2, 4, J(0, 1, 0))
(*p[1])[1] == normal(1), (*p[1])[2], *p[4], abs((*p[5]) - normalden(1)/2) < 1e-16, abs((*p[6]) + normalden(1)/2) < 1e-16
/* Draws: Halton, Hammersley, a negative start, antithetics */
V3 = (1, .5, .3 \ .5, 1, .4 \ .3, .4, 1)
p = _ghk((.5, 1), (1, .5 \ .5, 1), (2, 1, 3, 0, 0, 0)); (*p[7])'
p = _ghk((.5, 1), (1, .5 \ .5, 1), (2, 2, 4, 0, 0, 0)); (*p[7])'
p = _ghk((.5, 1, 0), V3, (2, 1, 2, -1, 0, 0)); *p[7]
p = _ghk((.5, 1, 0), V3, (2, 1, 3, 0, 1, 0)); *p[1]
*p[7]
/* The estimate against the probability and its derivatives */
x = (.5, 1, -.2)
p = _ghk(x, V3, (1, 2, 20000))
abs((*p[1])[1] - mvnormal(x, vv(V3))) < 1e-4, *p[3], *p[4]
mvnormalderiv(x, vv(V3), dU, dR)
maxabs(*p[5] - dU[*p[3]]) < 1e-3
/* Unusable limits and variables; ordering */
p = _ghk((-60, 1, 0), V3, (0, 2, 10)); *p[1], *p[4]
p = _ghk((., ., .), V3, (1, 2, 10, 0, 0, 2)); *p[1], *p[3], *p[4]
p = _ghk((.5, ., 0), V3, (1, 2, 10, 0, 0, 2)); *p[3], *p[4]
p = _ghk((.5, ., 0), V3, (1, 2, 10, 0, 0, 1)); *p[1], *p[5]
_ghk((.5, ., 0), V3, (1, 2, 10, 0, 0, 0))
p = _ghk((.5, 1, 0), (1, 1, 0 \ 1, 1, 0 \ 0, 0, 1), (0, 2, 10, 0, 0, 2)); *p[2]
*p[3], *p[4]
_ghk(J(1, 21, 0), I(21), (0, 2, 10))
/* Options and argument faults */
_ghk(x, V3, (0, 5))
_ghk(x, V3, (0, 2, 0))
_ghk(x, V3, (0, 2, -3))
_ghk(x, V3, (3, 2))
_ghk(x, V3, (0, 4))
_ghk(x, V3, (1, 4))
_ghk(x, V3, (2, 4))
_ghk(x, V3, (2, 4), J(5, 2, .5))
_ghk(x, V3, (1, 4), J(0, 2, .5))
_ghk(x, V3, (1, 4), J(5, 1, .5))
_ghk(x, V3[1..2, .], (1, 2))
_ghk(("a", "b", "c"), V3, (1, 2))
p = _ghk(x, V3, (1, 4), J(5, 2, .5)); *p[1]
/* A number of draws too large for the pseudo-random table or the draws
   returned: refused, not wrapped round to a small block */
_ghk((0, 0, 0, 0, 0), I(5), (0, 3, 2^62))
_ghk((0, 0, 0, 0, 0), I(5), (2, 1, 2^62, 0, 1))
/* Pseudo-random draws: the same seed gives the same result on 1 and 8 threads */
korva("quietly set seed_kiss32 85")
korva("quietly set processors 1")
p = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 3, 1000))
korva("quietly set seed_kiss32 85")
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
q = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 3, 1000))
korva("quietly set processors 1")
reldif((*p[1])[1], (*q[1])[1]) < 1e-14, mreldif(*p[5], *q[5]) < 1e-13, mreldif(*p[6], *q[6]) < 1e-13, (*q[1])[2]
/* Halton, Hammersley and given draws: each thread makes or reads its own rows; 1 and 8 threads agree */
UG = mod((1::3000) * (.618034, .414214, .732051, .236068), 1)
korva("quietly set processors 1")
p1 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 1, 3000, 7, 1)); p2 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 2, 3000, -1)); p4 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 4), UG)
korva("quietly set processors " + strofreal(minmax((8, c("processors_max")))[1]))
q1 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 1, 3000, 7, 1)); q2 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 2, 3000, -1)); q4 = _ghk((.5, 1, 0, .2, -.1), I(5) + J(5, 5, .2), (1, 4), UG)
korva("quietly set processors 1")
reldif((*p1[1])[1], (*q1[1])[1]) < 1e-14, mreldif(*p1[5], *q1[5]) < 1e-13, mreldif(*p1[6], *q1[6]) < 1e-13, (*q1[1])[2]
reldif((*p2[1])[1], (*q2[1])[1]) < 1e-14, mreldif(*p2[5], *q2[5]) < 1e-13, mreldif(*p2[6], *q2[6]) < 1e-13, (*q2[1])[2]
reldif((*p4[1])[1], (*q4[1])[1]) < 1e-14, mreldif(*p4[5], *q4[5]) < 1e-13, mreldif(*p4[6], *q4[6]) < 1e-13, (*q4[1])[2]
/* An end-point uniform maps to "."; huge factor entries times it meet as inf - inf: the draw is NaN and the estimate "." */
V = (1, 3, -3 \ 3, 10, -6 \ -3, -6, 20)
p = _ghk((0, 0, 0), V, (0, 4, ., ., 0, 0), (0, 0 \ .5, .5)); (*p[1])[1] >= ., (*p[1])[2]
/* A zero variance with a negative limit: missing with ordering 1, dropped with ordering 2 */
p = _ghk((-.5, 1), (0, 0 \ 0, 1), (0, 2, 100, 0, 0, 1)); *p[1]
p = _ghk((-.5, 1), (0, 0 \ 0, 1), (0, 2, 100, 0, 0, 2)); reldif((*p[1])[1], normal(1)) < 1e-14, (*p[1])[2]
/* Halton points */
ghalton(4, 2, 0)'
ghalton(3, 3, 1)' :* 9
ghalton(3, 2, .5)'
ghalton(2.9, 2, 0)'
r = ghalton(0, 5, 7); rows(r), cols(r)
ghalton(-1, 2, 0)
ghalton(2, 2.5, 0)
ghalton(2, 1, 0)
ghalton(2, 2, 1.5)
ghalton(2, 2, -.1)
ghalton(2, 2, 2^53)
ghalton(J(0, 1, 0), 2, 0)
ghalton(2, J(0, 1, 0), 0)
ghalton((2, 3), 2, 0)
ghalton(2, 2, "0")
end
