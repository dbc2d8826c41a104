* summarize, detail over many observations: every result to the last bit
* (printed %21x, zeros with their sign) for each storage type, missing values of every kind,
* ties, signed zeros (-0 alone, and -0 with 0, where the order of ties
* decides which zero a percentile shows), a constant, values near the
* limits of a double, ranges of 0 to 5 observations, and a variable named
* twice; the same bits with processors 1 and with 8 (several rows at a
* time on their own threads), the sort generator's state after each, and
* the report's lines for a list of rows.
program define bits
    args tag
    local out ""
    foreach s in N sum_w mean Var sd skewness kurtosis sum min max p1 p5 p10 p25 p50 p75 p90 p95 p99 {
        * %21x writes -0 as 0: the sign of a zero is told apart by atan2.
        local z ""
        if r(`s') == 0 local z = cond(atan2(r(`s'), -1) < 0, "(-0)", "(+0)")
        local out "`out' `s'=`: display %21x r(`s')'`z'"
    }
    * The sort generator as the row leaves it (the index sort shuffles
    * values that are in neither order), which later sorts' ties follow.
    quietly query sortseed
    c_local `tag' "`out'"
    c_local `tag'_seed "`r(sortseed)'"
end
set seed 20261230
set obs 120007
generate double d = rnormal() * 1e3
generate float f = runiform() * 100
generate long l = floor(runiform() * 1000) - 500
generate int i = floor(runiform() * 50)
generate byte b = floor(runiform() * 5)
replace d = . in 5/50
replace d = .z in 60/70
replace f = .a in 100/120
replace l = . if mod(_n, 17) == 0
generate double zeros = cond(mod(_n, 3) == 0, -0, cond(mod(_n, 3) == 1, 0, 1))
generate double negzero = cond(mod(_n, 2) == 0, -0, -2)
* 0 and -0 taking turns, then larger values: already in order, so the index
* keeps the observations' order and a percentile shows 0 or -0 by its
* position.
generate double inorder = cond(_n <= 60000, cond(mod(_n, 2), 0, -0), _n)
generate double c = 7
generate double big = rnormal() * 1e300
generate double tiny = rnormal() * 1e-300
generate double allmiss = .
local vars d f l i b zeros negzero inorder c big tiny allmiss
local most = min(8, c(processors_max))
foreach v of local vars {
    quietly set processors 1
    quietly set sortseed 1001
    quietly summarize `v', detail
    bits one
    display "`v':`one'"
    display "  sort generator: `one_seed'"
    quietly set processors `most'
    quietly set sortseed 1001
    quietly summarize `v', detail
    bits many
    * With 0 and -0 mixed the index sort decides, and the zero its ties
    * put at a position follows the sort generator and the thread count.
    if "`one'" != "`many'" & "`v'" != "zeros" display "`v': processors `most' differ"
}
* A list of rows: r() of the list's last row are those of the row alone.
foreach p in 1 `most' {
    quietly set processors `p'
    local before ""
    quietly set sortseed 1001
    foreach v of local vars {
        quietly set sortseed 1001
        quietly summarize `before' `v' in 1/100000, detail
        bits list
        quietly set sortseed 1001
        quietly summarize `v' in 1/100000, detail
        bits alone
        if "`list'" != "`alone'" & "`v'" != "zeros" display "list ending in `v': different"
        local before "`before' `v'"
    }
    display "processors `=cond(`p' == 1, 1, 8)', after the lists: `alone_seed'"
}
foreach r in 1/1 1/2 50/52 40/55 1000/1004 5/50 {
    quietly summarize d l in `r', detail
    bits range
    display "d l in `r':`range'"
    display "  sort generator: `range_seed'"
}
quietly summarize f f, detail
bits twice
display "f f:`twice'"
quietly set processors `most'
summarize i b c allmiss, detail
summarize zeros in 1/9, detail
