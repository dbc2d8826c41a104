* a large sort gives the same order with one processor and with eight
set obs 200000
generate long id = _n
generate k = _n * 7919 - 1000 * floor(_n * 7919 / 1000)
generate str4 s = char(65 + k - 26 * floor(k / 26)) + char(65 + id - 26 * floor(id / 26))
quietly set processors 1
sort k, stable
generate long o1 = _n
sort s id
generate long p1 = _n
sort id
quietly set processors `=min(8, c(processors_max))'
sort k, stable
generate long o8 = _n
sort s id
generate long p8 = _n
sort o8
display id[1] " " id[2] " " id[200000] " " o1[2]
sort p8
display s[1] " " id[1] " " s[200000] " " id[200000] " " p1[200000]
drop if o1 == o8 & p1 == p8
display _N
