* matrix accum with oldbuildraw over time-series operators: the plain
* kernels read the operated columns from their temporaries, and take the
* analytic-weight total, N and the column sums from those values too. The
* matrices equal those of the cross-product engine (checked against numpy
* in accum_threads.do), on one thread and on several, with every weight
* kind, raw and about the means, with a level of 1e7.
quietly set obs 300
generate t = _n
quietly tsset t
generate double x = mod(_n * 7, 11) + 1e7
generate double y = mod(_n * 5, 13) / 3
generate double w = mod(_n, 4) + 1
local P = min(4, c(processors_max))
foreach p in 1 `P' {
    quietly set processors `p'
    foreach wt in "" "[aw=w]" "[fw=w]" "[iw=w]" {
        foreach o in "" deviations {
            quietly matrix accum E = L.x y F2.y `wt', `o'
            capture noisily matrix accum A = L.x y F2.y `wt', `o' oldbuildraw
            if _rc display "`wt' `o': rc " _rc
            else display "`wt' `o': " (mreldif(A, E) < 1e-13) " " (A[4,4] == E[4,4])
        }
    }
}
quietly set processors 1
