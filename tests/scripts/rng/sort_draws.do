* The sort generator's draws through __sys_rndobs() and __sys_kiss64()
* against their definitions (sort_draws.inc, tests/ref/rng_sort_ref.py):
* the 32-bit path for bounds below 2^31 - 1, the 64-bit path for
* __sys_kiss64 and wider bounds (a range of one value takes no step), and
* the user's generator left alone.
quietly include sort_draws.inc
set sortseed 0
matrix G = J(1, 12, .)
forvalues i = 1/5 {
    matrix G[1, `i'] = __sys_rndobs(1, 101)
}
matrix G[1, 6] = __sys_kiss64(0, 2^40 - 1)
matrix G[1, 7] = __sys_kiss64(0, 2^40 - 1)
matrix G[1, 8] = __sys_rndobs(1, 2147483647)
matrix G[1, 9] = __sys_kiss64(3.9, 7.2)
matrix G[1, 10] = __sys_kiss64(5, 5)
matrix G[1, 11] = __sys_kiss64(0, 2^40 - 1)
matrix G[1, 12] = __sys_rndobs(1.5, 10.9)
display mreldif(G, W)
* outside their bounds: missing, no draw
display __sys_kiss64(-1, 5) " " __sys_kiss64(0, 2^40) " " __sys_kiss64(5, 4) " " __sys_kiss64(., 3)
display __sys_rndobs(0, 5) " " __sys_rndobs(5, 4) " " __sys_rndobs(1, 2^40) " " __sys_rndobs(3, .)
* one draw per observation, and the user's generator untouched
set sortseed 0
set obs 5
generate double r = __sys_rndobs(1, 101)
matrix D = J(1, 5, .)
forvalues i = 1/5 {
    matrix D[1, `i'] = r[`i']
}
matrix W5 = W[1, 1..5]
display mreldif(D, W5)
set seed 1
scalar u = runiform()
set seed 1
generate double s = __sys_kiss64(1, 1000)
display runiform() == scalar(u)
