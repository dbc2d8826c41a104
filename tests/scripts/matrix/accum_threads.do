* The cross-product engine on several threads gives the matrices of one
* thread, for every weight kind, plain, about the means and within absorbed
* groups: bit for bit where the rows of the plain and centred products are
* split over the threads, to rounding where the observations are split and
* within groups. A covariate moved by 1e7 leaves the centred and the
* within-group products of the others as they were. The printed elements are
* those of tests/ref/accum_threads_ref.py.
set obs 3000
generate double x1 = mod(_n * 37, 101) / 8 - 4
generate double x2 = mod(_n * 53, 89) / 16
generate double x1t = x1 + 1e7
generate g = mod(_n * 7, 5) + 1
generate h = mod(_n * 11, 3) + 1
generate a = mod(_n * 13, 29) + 1
generate w = mod(_n, 4) + 1
generate double wa = (mod(_n * 17, 23) + 1) / 4
forvalues j = 1/22 {
    generate double z`j' = mod(_n * (`j' + 3) * 7, 50 + `j') / 4
}
local P = min(4, c(processors_max))
local W1 ""
local W2 "[aw=wa]"
local W3 "[fw=w]"
local W4 "[iw=wa]"
local O1 ""
local O2 "deviations"
local O3 "absorb(a)"
forvalues k = 1/4 {
    forvalues m = 1/3 {
        quietly set processors 1
        quietly set vxvarpar -1
        quietly matrix accum A = x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w `W`k'', `O`m''
        quietly matrix accum T = x1t x2 i.g c.x1t#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w `W`k'', `O`m''
        quietly set processors `P'
        quietly matrix accum B = x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w `W`k'', `O`m''
        quietly set vxvarpar 0
        quietly matrix accum C = x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w `W`k'', `O`m''
        quietly set processors 1
        quietly matrix accum D = x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w `W`k'', `O`m''
        * The products of x1, x2 and the levels of g.
        matrix A0 = A[1..7, 1..7]
        matrix T0 = T[1..7, 1..7]
        local cols = mreldif(C, D) == 0 | (`m' == 3 & mreldif(C, D) < 1e-11)
        local shift = cond(`m' == 1, "", string(mreldif(A0, T0) < 1e-11))
        display "`W`k'' `O`m''" _n %16.7g el(A, 1, 1) %16.7g el(A, 2, 1) %16.7g el(A, 4, 1) _n %16.7g el(A, 9, 2) %16.7g el(A, 10, 10) %16.7g el(A, 57, 1) _n %16.7g el(A, 20, 11) %16.7g el(A, 23, 15) %16.7g el(A, 57, 22) _n %16.7g el(A, 34, 24) %16.7g el(A, 50, 37) %16.7g el(A, 55, 44) _n "  " (mreldif(A, B) < 1e-11) `cols' "`shift'"
    }
}
set vxvarpar -1
