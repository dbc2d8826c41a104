* The analytic-weight total that the plain cross-product kernels print is
* the compensated sum of the weights in observation order on one thread and
* on several, whichever kernel and sample list the threads take (the
* observation split, the row split, a list short enough to be built
* serially). The weights mix large and small values so that a plain sum
* loses the last digits shown: tests/ref/accum_sumw_ref.py gives the totals.
quietly set obs 5000
generate double w = cond(mod(_n, 1000) == 1, 1e8, 0.1 + mod(_n, 7) * 1e-9)
generate double v = cond(_n == 1, 1e12, w)
generate double x = mod(_n * 7, 13)
generate double y = mod(_n * 11, 17) / 4
local P = min(4, c(processors_max))
foreach p in 1 `P' {
    quietly set processors `p'
    foreach m in -1 0 {
        quietly set vxvarpar `m'
        matrix accum A = x y [aw=w]
        matrix accum A = x y [aw=w], deviations
        matrix accum A = x y [aw=v] in 1/60
        matrix accum A = x y [aw=v] in 1/60, deviations
    }
}
quietly set processors 1
quietly set vxvarpar -1
