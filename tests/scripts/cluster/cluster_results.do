* _cluster results: the measure variable, the assignment variable and the
* final centres; one new variable after success; the same results on 1, 4
* and 8 threads
set obs 6
generate x = 0
replace x = 10 in 3/4
replace x = 100 in 5
replace x = 200 in 6
generate y = _n
display c(k)
* two groups from centres 100 and 200: the empty cluster is refilled
_cluster x if _n <= 4, L2 kmeans(2) means generate(g)
display c(k)
list
_describe g
* one pass and one centre update
replace x = 100 in 5
replace x = 200 in 6
_cluster x if _n <= 4, L2 kmeans(2) means generate(g1) iterate(1)
list x g1
drop g1
* the measure to one observation, "." outside the sample
_cluster x y if _n != 2, L1 computemeasures compare(6) generate(d)
_cluster x y if _n != 2, L2squared computemeasures compare(6) generate(e)
_cluster x y, correlation computemeasures compare(6) generate(r)
display c(k)
list
drop d e r
* an empty sample leaves "." everywhere
_cluster x y if x > 999, Canberra computemeasures compare(1) generate(d)
list d
drop d
* binary data: the similarity of a row with itself
generate b1 = mod(_n, 2)
generate b2 = _n > 3
_cluster b1 b2, Russell computemeasures compare(1) generate(s)
_cluster b1 b2, Jaccard computemeasures compare(1) generate(t)
list b1 b2 s t
drop s t b1 b2
* k-medians
replace x = 100 in 5
replace x = 200 in 6
_cluster x if _n <= 4, L1 kmeans(2) medians generate(g2)
list x g2
drop g2
* 1, 4 and 8 threads with the thresholds lowered
set debug on
set vx MIN_KMEANS 2
set vx MIN_COMPMEAS 2
drop x y g
set obs 405
generate double u = mod(_n * 7919, 1009) / 17
generate double v = mod(_n * 104729, 997) / 13
generate double w = mod(_n, 7) < 3
replace u = u[_n - 400] + 50 in 401/405
replace v = v[_n - 400] in 401/405
replace w = w[_n - 400] in 401/405
generate double u0 = u
generate double v0 = v
generate double w0 = w
foreach p in 1 4 8 {
    quietly set processors `=min(`p', c(processors_max))'
    quietly replace u = u0 in 401/405
    quietly replace v = v0 in 401/405
    quietly replace w = w0 in 401/405
    _cluster u v w if _n <= 400, L2 kmeans(5) means generate(g`p')
    generate double cu`p' = u in 401/405
    _cluster u v w if _n <= 400, L(3) computemeasures compare(3) generate(m`p')
}
count if g1 != g4 | g1 != g8
count if m1 != m4 | m1 != m8
count if abs(cu1 - cu8) > 1e-15 * abs(cu1) & _n > 400
tabulate g8
quietly set processors 1
