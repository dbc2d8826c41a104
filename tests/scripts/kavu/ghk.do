* The GHK estimate and its derivatives with respect to the limits and the
* Cholesky factor, against the same points simulated independently with
* numpy (ghk.inc, made by tests/ref/kbi_ghk_ref.py; its derivatives are
* central differences of the estimate with the draws held fixed).
quietly include ghk.inc
kavu
/* Hammersley start 0; Halton start 3 with antithetics; Hammersley with a
   negative start after reordering; Halton, 40 draws */
O = (1, 2, 7, 0, 0, 0 \ 1, 1, 7, 3, 1, 0 \ 1, 2, 7, -1, 0, 1 \ 1, 1, 40, 0, 0, 0)
P = (GP1 \ GP2 \ GP3 \ GP4); DX = (GDX1 \ GDX2 \ GDX3 \ GDX4); DL = (GDL1 \ GDL2 \ GDL3 \ GDL4)
for (i=1; i<=4; i++) {
    p = _ghk(GX, GV, O[i, .])
    printf("%g: order %g %g %g %g, draws %g, P %g, dP/dx %g, dP/dL %g\n", i, (*p[3])[1], (*p[3])[2], (*p[3])[3], (*p[3])[4], (*p[1])[2], reldif((*p[1])[1], P[i]) < 1e-13, mreldif(*p[5], DX[i, .]) < 1e-7, mreldif(*p[6], DL[i, .]) < 1e-7)
}
end
