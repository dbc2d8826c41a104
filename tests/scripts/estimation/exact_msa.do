* _exact_msa: notes, limits, refusals and failures; every refusal leaves
* the dataset as it was.
program define pats
  drop _all
  quietly {
    set obs 4
    generate y = _n <= 2
    generate x = _n - 1
    generate n = cond(_n == 1, 2, cond(_n == 2, 3, cond(_n == 3, 1, 2)))
    generate g = 1 + (_n > 2)
    generate e = cond(_n == 2, 2, cond(_n == 4, 3, 1))
  }
end
pats
* The notes: hashsize() names a position of the size list (capped at the
* last, 60000011), blocksize() between 1024 and 32768 is taken and noted,
* other values are ignored without a word.
_exact_msa y x [fw=n], f(freq) condcons nolog hashsize(1)
pats
_exact_msa y x [fw=n], f(freq) condcons nolog hashsize(200)
pats
_exact_msa y x [fw=n], f(freq) condcons nolog blocksize(1024)
display _N
pats
_exact_msa y x [fw=n], f(freq) condcons nolog blocksize(1000)
pats
_exact_msa y x [fw=n], f(freq) condcons nolog blocksize(40000)
display _N
* The memory limit: 30 covariates in blocks of 32768 states need more than
* the default of 10.0M bytes for the first block of both tables, and
* memory() below the default (1, -1) leaves it; a larger one admits them.
drop _all
quietly set obs 2
generate y = _n - 1
forvalues i = 1/30 {
  generate x`i' = _n
}
_exact_msa y x1-x30, f(freq) nolog blocksize(32768)
_exact_msa y x1-x30, f(freq) nolog blocksize(32768) memory(1)
_exact_msa y x1-x30, f(freq) nolog blocksize(32768) memory(-1)
display _N " " c(k)
_exact_msa y x1-x30, f(freq) nolog blocksize(32768) memory(30000000)
display _N " " freq[1] " " freq[2]
* The group values 1, 2, 1 make three groups.
drop _all
quietly {
  input y x g
  1 1 1
  0 2 2
  1 0 1
  end
}
_exact_msa y x, f(freq) group(g) nolog
matrix list r(gn)
* Poisson without condcons or group(): every count stays 0, so only a run
* whose statistics are all 0 finds its observed state; others stop with
* 498 before the dataset is touched.
drop _all
quietly {
  input y x
  0 1
  0 2
  end
}
_exact_msa y x, f(freq) poisson
list
pats
_exact_msa y x, f(freq) poisson nolog
display _N " " c(k)
* An outcome above its weight cannot be reached either.
replace y = 4 in 1
_exact_msa y x [fw=n], f(freq) condcons nolog
display _N " " c(k) " " y[1]
* Poisson totals whose factorial exceeds the largest double.
drop _all
quietly {
  input y x
  100 1
  80 0
  end
}
_exact_msa y x, f(freq) poisson condcons nolog
* The refusals.
pats
_exact_msa y x [fw=n], condcons
_exact_msa y x [fw=n], f(x) condcons nolog
display _N " " c(k)
_exact_msa y x [fw=n], f(freq) eps(nosuch) nolog
scalar one = 1
_exact_msa y x [fw=n], f(freq) eps(one) nolog
scalar neg = -0.5
_exact_msa y x [fw=n], f(freq) eps(neg) nolog
scalar zero = 0
_exact_msa y x [fw=n], f(freq) condcons eps(zero) nolog
display r(n) " " _N
pats
_exact_msa y x [fw=n], f(freq) condcons condvars(y) nolog
_exact_msa y x [fw=n], f(freq) condcons condvars(g) nolog
_exact_msa y x [fw=n], f(freq) group(nosuch) nolog
_exact_msa y x [fw=n], f(freq) poisson exposure(nosuch) nolog
_exact_msa y x [aw=n], f(freq) nolog
_exact_msa y x [fw=n], f(freq) exposure(e) nolog
replace n = 1.5 in 2
_exact_msa y x [fw=n], f(freq) nolog
pats
replace y = . in 3
_exact_msa y x [fw=n], f(freq) nolog
pats
replace n = . in 3
_exact_msa y x [fw=n], f(freq) nolog
pats
replace x = .a in 3
_exact_msa y x [fw=n], f(freq) nolog
pats
replace g = . in 3
_exact_msa y x [fw=n], f(freq) group(g) nolog
pats
replace e = .z in 4
_exact_msa y x, f(freq) poisson exposure(e) condcons nolog
* The sums of the weights and of weight times outcome overflow.
generate double big = cond(_n <= 2, 8e307, 1)
_exact_msa y x [fw=big], f(freq) nolog
_exact_msa big x, f(freq) nolog
display _N " " c(k)
* An if condition leaves its observations out of every pass: the result
* is that of the run on the data without them.
pats
_exact_msa y x [fw=n] if x != 2, f(freq) condcons nolog
list
drop _all
quietly {
  input y x n
  1 0 2
  1 1 3
  0 3 2
  end
}
_exact_msa y x [fw=n], f(freq) condcons nolog
list
* A statistic that comes back to zero within rounding (0.1 + 0.2 - 0.3) is
* exactly 0 in the enumeration and in the observed statistics, so the
* observed state is found: both 0 and the sum of all three are it.
drop _all
quietly {
  input y double x
  1 0.1
  1 0.2
  1 -0.3
  end
}
_exact_msa y x, f(freq) nolog
sort x
list
display r(n) " " r(N) " " r(sy) " " el(r(yx), 1, 1)
