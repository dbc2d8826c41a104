* The dynamic-panel GMM built-ins: panel and period tables, the instrument
* matrix, the moment sums and the weight-matrix derivatives, checked
* against numpy (xtdpd.inc, tests/ref/kbi_xtdpd_ref.py), and their faults.
quietly include xtdpd.inc
quietly set obs 12
quietly generate t = cond(_n <= 5, _n, cond(_n == 6, 1, cond(_n == 7, 2, cond(_n <= 9, _n - 4, _n - 8))))
quietly generate double dt = 99
quietly generate str3 s = "a"
kavu
/* the panel table, the period lists and the times since the first usable row */
P = Pspan, J(3, 5, 0)
L = J(3, 4, 0)
_xtdpd_getpinfoi(P, Dp, L, 2)
P == Pwant, L == Lwant
V = J(12, 1, .)
for (i = 1; i <= 12; i++) V[i] = _kr_data(i, 2)
V == dtwant
/* level rows: a marker of exactly 1 */
ZL = Pspan, J(3, 3, 0)
D2 = Dp
D2[3, 3] = 2
_xtdpd_mkzlev_infoi(ZL, D2)
ZL
/* the period table: lags 2-3 of variable 1, lag 1 of variable 2 */
T = ((2 \ 3 \ 4 \ 5 \ 0), J(5, 6, 0))
_xtdpd_update_tinfoi(Pspan, 2, 3, 1, 4, "t", T)
_xtdpd_update_tinfoi(Pspan, 1, 1, 2, 4, "t", T)
T == Twant
/* a window no observation reaches: A = 0 and last lag a - 1 */
T0 = (9, 0, 0, 0 \ 0, 0, 0, 0)
_xtdpd_update_tinfoi(Pspan, 1, 1, 1, 1, "t", T0)
T0
/* the block-diagonal instruments */
Z = J(rows(Zwant), Wz, 0)
_xtdpd_mkzi(0, Wz, Dz, Pz, Twant, 2, Z)
Z == Zwant
/* an observation whose period the table has passed: told once, left as it was */
Zp = J(3, 2, -1)
_xtdpd_mkzi(0, 2, Dz[6..9, .], (1, 4, 2, 2, 3, 1, 3, 3, 5, 6), (3, 0, 1, 1 \ 4, 1, 1, 1 \ 5, 1, 1, 1 \ 0, 2, 0, 0), 1, Zp)
Zp
/* rows out of step with the panel table */
Zs = J(7, Wz, 0)
Ds = Dz
Ds[2, 3] = 9
_xtdpd_mkzi(0, Wz, Ds, Pz, Twant, 2, Zs)
/* block products: every transpose, clearing and accumulating */
C = C3
_xtdpd_inmult3i(A3, 2, 1, 4, 3, B3, 1, 2, 3, 3, C, 2, 3, 4, 4, 0, 0, 0)
mreldif(C[2..4, 3..4], P3_00), C[1, .] == C3[1, .], C[5..6, .] == C3[5..6, .]
_xtdpd_inmult3i(A3, 2, 1, 4, 3, B3, 1, 2, 3, 3, C, 2, 3, 4, 4, 1, 0, 0)
mreldif(C[2..4, 3..4], 2 * P3_00)
_xtdpd_inmult3i(A3, 1, 2, 3, 3, B3, 2, 1, 4, 2, C, 1, 1, 2, 2, 0, 1, 0)
mreldif(C[1..2, 1..2], P3_10)
_xtdpd_inmult3i(A3, 2, 1, 3, 4, B3, 1, 1, 2, 4, C, 1, 1, 2, 2, 0, 0, 1)
mreldif(C[1..2, 1..2], P3_01)
_xtdpd_inmult3i(A3, 1, 3, 4, 4, B3, 2, 1, 3, 4, C, 1, 1, 2, 2, 0, 1, 1)
mreldif(C[1..2, 1..2], P3_11)
/* panel score sums: one instrument set twice, two sets */
w1 = w2 = R = .
_xtdpd_inmult4i(P4, 2, 4, e41, ., Z41, Z41, w1, w2, R)
mreldif(R, R4same), w2
_xtdpd_inmult4i(P4, 2, 4, e41, e42, Z41, Z42, w1, w2, R)
mreldif(R, R4gen)
Zcopy = Z41
_xtdpd_inmult4i(P4, 2, 4, e41, e41, Z41, Zcopy, w1, w2, R)
mreldif(R, R4same)
/* the stacked system, without and with the cross flag */
w1 = w2 = 0
_xtdpd_level_mka2i(0, Zd, Zl, Sd, Sl, Pi, Lv, ed, el, Zx, w2, w1, R)
mreldif(R, Rlev), rows(w1), cols(w1)
_xtdpd_level_mka2i(255, Zd, Zl, Sd, Sl, Pi, Lv, ed, el, Zx, w2, w1, R)
mreldif(R, Rlevx), rows(w2), cols(w2)
_xtdpd_level_mka2i(256, Zd, Zl, Sd, Sl, Pi, Lv, ed, el, Zx, w2, w1, R)
mreldif(R, Rlev)
/* X_i' H_i Y_i over the panels' own periods */
F = G = 0
_xtdpd_glsaccum3i(Xg, Hg, Qg, Yg, 4, F, G, R)
mreldif(R, Rgls), rows(F), cols(F), cols(G)
_xtdpd_glsaccum3i(Xg, Hg, Qg, J(7, 0, 0), 4, F, G, R)
rows(R), cols(R)
/* the weight-matrix derivative of regressor 2, and A3_j v of the systems */
W1 = W2 = 0
_xtdpd_mka3ji(Za, ua, Pa, 4, Xa, 2, 4, R, W1, W2)
mreldif(R, A3want)
c = O = t = 0
_xtdpd_mka3j_zL0i(Gd, Sd, Sl, ud, ul, Pi, Lv, 3, 3, Xd, Xl, v3, R, c, O, t)
mreldif(R, RzL0)
_xtdpd_mka3j_sysi(Gd, Gl, Sd, Sl, ud, ul, Pi, Lv, 3, 5, Xd, Xl, v5, R, c, O, t)
mreldif(R, Rsys)
_xtdpd_mka3j_sysi(Gd, Gl, J(5, 0, 0), J(3, 0, 0), ud, ul, Pi, Lv, 3, 4, Xd, Xl, v4, R, c, O, t)
mreldif(R, Rsys2)
/* zero residuals give zeros */
_xtdpd_mka3j_sysi(Gd, Gl, Sd, Sl, 0 * ud, 0 * ul, Pi, Lv, 3, 5, Xd, Xl, v5, R, c, O, t)
R == J(5, 2, 0)
/* faults: positions outside the dataset or the matrices, shapes, types */
_xtdpd_getpinfoi(P, Dp, L, 9)
_xtdpd_getpinfoi((1, 13, 0, 0, 0, 0, 0), Dp, L, 2)
_xtdpd_getpinfoi(P, Dp, J(3, 2, 0), 2)
_xtdpd_getpinfoi(P, "Dp", L, 2)
_xtdpd_mkzlev_infoi(ZL, "D")
_xtdpd_update_tinfoi(Pspan, 2, 3, 1, 4, "nosuch", T)
_xtdpd_update_tinfoi(Pspan, 2, 3, 1, 4, 7, T)
_xtdpd_update_tinfoi(Pspan, 2, 3, 1, 4, "t", J(2, 2, 0))
_xtdpd_inmult3i(A3, 0, 1, 4, 3, B3, 1, 2, 3, 3, C, 2, 3, 4, 4, 0, 0, 0)
_xtdpd_inmult3i(A3, 2, 1, 4, 3, B3, 1, 2, 3, 3, C, 2, 3, 4, 5, 0, 0, 0)
_xtdpd_inmult3i(A3, 2, 1, 5, 3, B3, 1, 2, 3, 3, C, 2, 3, 4, 4, 0, 0, 0)
_xtdpd_inmult4i(P4, 2, 4, e41[1..8], ., Z41, Z41, w1, w2, R)
_xtdpd_inmult4i(P4, 2, 4, (e41, e41), ., Z41, Z41, w1, w2, R)
_xtdpd_glsaccum3i(Xg, Hg, Qg, Yg, 3, F, G, R)
_xtdpd_glsaccum3i(Xg, Hg[1..3, .], Qg, Yg, 4, F, G, R)
_xtdpd_mka3j_zL0i(Gd, Sd, Sl, ud, ul, Pi, Lv, 3, 4, Xd, Xl, v3, R, c, O, t)
_xtdpd_mka3j_zL0i(Gd, J(5, 0, 0), J(3, 0, 0), ud, ul, Pi, Lv, 3, 2, Xd, Xl, v3[1..2], R, c, O, t)
_xtdpd_mka3j_zL0i(Gd, Sd, Sl, ud, ul', Pi, Lv, 3, 3, Xd, Xl, v3, R, c, O, t)
/* a panel too long for the work matrices adds nothing; the others are summed */
_xtdpd_mka3ji(Za, ua, Pa, 4, Xa, 2, 3, R, W1, W2)
rows(R), cols(R)
/* a panel table without columns holds no panel */
_xtdpd_glsaccum3i(Xg, Hg, J(4, 0, 0), Yg, 4, F, G, R)
R == J(cols(Xg), cols(Yg), 0)
/* one variable given as a result and as another argument is refused: the
   result's writing would change or free what the call reads */
P4c = P4
_xtdpd_inmult4i(P4c, 2, 4, e41, ., Z41, Z41, w1, w2, P4c)
Qc = Qg
_xtdpd_glsaccum3i(Xg, Hg, Qc, Yg, 4, Qc, G, R)
_xtdpd_glsaccum3i(Xg, Hg, Qg, Yg, 4, F, F, R)
Pc = P
_xtdpd_getpinfoi(Pc, Dp, Pc, 2)
_xtdpd_mkzlev_infoi(ZL, ZL)
_xtdpd_inmult3i(A3, 2, 1, 4, 3, A3, 1, 2, 3, 3, A3, 2, 3, 4, 4, 0, 0, 0)
_xtdpd_mka3ji(Za, ua, Pa, 4, Xa, 2, 4, Pa, W1, W2)
_xtdpd_mka3j_sysi(Gd, Gl, Sd, Sl, ud, ul, Pi, Lv, 3, 5, Xd, Xl, v5, R, c, Pi, t)
end
