* The ml evaluator sums on x = 1..4 with the ml environment set by hand.
set obs 4
generate x = _n
generate s = 1
generate byte samp = 1
global ML_samp samp
global ML_n 1
global ML_x1 x
mlvecsum sc g = s
version 10: matrix list g
mlmatsum sc H = 1
version 10: matrix list H
* One missing regressor: left out, element [1,1] and the scalar missing.
replace x = . in 2
mlvecsum sc g = s
display el(g, 1, 1) " " el(g, 1, 2) " " sc
replace x = _n
scalar drop sc
* The environment's faults.
capture noisily mlvecsum sc g = s, eq(2)
display _rc
capture noisily mlvecsum sc g = s, eq(1.5)
display _rc
capture noisily mlmatsum sc H = s, eq(0)
display _rc
global ML_n
capture noisily mlvecsum sc g = s
display _rc
global ML_n one
capture noisily mlvecsum sc g = s
display _rc
global ML_n 1
global ML_samp x
capture noisily mlvecsum sc g = s
display _rc
global ML_samp samp
global ML_xc1 yes
global ML_x1
capture noisily mlvecsum sc g = s
display _rc
global ML_xc1
mlvecsum sc g = s
version 10: matrix list g
global ML_x1 x
capture noisily mlvecsum sc = s
display _rc
capture noisily mlvecsum sc 1g = s
display _rc
* 908 when the columns reach matsize: 9 variables and the constant.
set matsize 10
forvalues j = 1/9 {
  quietly generate z`j' = _n * `j'
}
global ML_x1 z1-z9
capture noisily mlmatsum sc H = s
display _rc
global ML_xc1 1
mlmatsum sc H = s
display rowsof(H)
global ML_xc1
set matsize 400
* Two equations: rows from the first equation, columns from the second.
global ML_n 2
global ML_x1 x
global ML_x2 z1 z2
mlmatsum sc H = 1, eq(1,2)
version 10: matrix list H
mlmatsum sc H = 1, eq(2,1)
version 10: matrix list H
mlmatsum sc H = 1, eq(2)
version 10: matrix list H
* Observations outside the sample are never evaluated.
replace samp = 0 in 4
mlvecsum sc g = 1/(4 - _n), eq(1)
version 10: matrix list g
replace samp = 1
* mleval: offset, exposure, the perturbation and the scalar form.
matrix b = (2, 3, .5)
matrix colnames b = x _cons z1
global ML_fp1 1
global ML_lp1 2
mleval xb = b
list x xb
generate off = 10
global ML_xo1 off
mleval xb2 = b
generate ex = _n - 2
global ML_xo1
global ML_xe1 ex
mleval xb3 = b
global ML_xe1
scalar d = 100
global ML_delta1 d
mleval xb4 = b
scalar d = "text"
mleval xb5 = b
list xb2 xb3 xb4 xb5
global ML_delta1
global ML_fp2 3
global ML_lp2 3
capture noisily mleval c = b, eq(2) scalar
display _rc
global ML_ip2 1
mleval c = b, eq(2) scalar
display c
global ML_xo2 off
capture noisily mleval c = b, eq(2) scalar
display _rc
global ML_xo2
capture noisily mleval xb = b
display _rc
capture noisily mleval nv = nosuch
display _rc
global ML_lp1 7
capture noisily mleval nv = b
display _rc
capture confirm variable nv
display _rc
global ML_lp1 2
capture noisily mleval nv = b, eq(x)
display _rc
* mlsum: compensated sums, the weight rule and noweight.
generate t = cond(_n == 1, 1e16, cond(_n == 2, 1, cond(_n == 3, -1e16, 0)))
mlsum ll = t
display ll
generate w = _n
global ML_w w
mlsum ll = 1
display ll
mlsum ll = 1, noweight
display ll
global ML_wtyp fweight
capture noisily mlsum ll = 1 if x < 4
display _rc
mlsum ll = 1 if x < 4, noweight
display ll
mlsum ll = x if x < 5
display ll
replace t = . in 3
mlsum ll = t
display ll
global ML_w
global ML_wtyp
* mlmatbysum: the by() rules and the variable counts.
generate g = cond(_n < 3, 1, 2)
generate a = 1
generate bb = 1
capture noisily mlmatbysum sc H a bb, by(g)
display _rc
sort g
mlmatbysum sc H a bb, by(g)
version 10: matrix list H
_mlmatbysum sc H2, by(g) a(a) b(bb)
display mreldif(H, H2)
generate str1 sg = "a"
capture noisily mlmatbysum sc H a bb, by(sg)
display _rc
capture noisily mlmatbysum sc H a bb
display _rc
capture noisily mlmatbysum sc H a, by(g)
display _rc
capture noisily mlmatbysum sc H a bb bb bb, by(g)
display _rc
capture noisily mlmatbysum sc H a bb bb, by(g)
display _rc
capture noisily mlmatbysum sc H a bb, by(g) eq(1,2)
display _rc
capture noisily _mlmatbysum sc H, by(g) a(a) b(bb) c(bb)
display _rc
capture noisily _mlmatbysum sc H, by(g) a(a)
display _rc
capture noisily _mlmatbysum sc H, a(a) b(bb)
display _rc
* A missing a counts 0; a missing b leaves its observation out.
replace a = . in 1/2
mlmatbysum sc H a bb, by(g)
version 10: matrix list H
replace a = 1
replace bb = . in 4
mlmatbysum sc H a bb, by(g)
version 10: matrix list H
display sc
* Factor-variable equations give the sums of their indicator columns, the
* constants in place, for one and two equations.
drop _all
set obs 6
generate x = _n
generate byte g = mod(_n, 3) + 1
generate double s = _n / 10
generate byte samp = 1
generate double d1 = 2.g
generate double d2 = 3.g
global ML_samp samp
global ML_n 2
global ML_x2 x
global ML_xc1
global ML_xc2
global ML_x1 i.g x
mlvecsum sc v = s
version 10: matrix list v
mlmatsum sc H = s
mlmatsum sc B = s, eq(1,2)
mlmatsum sc C = s, eq(2,1)
global ML_x1 d1 d2 x
mlvecsum sc v0 = s
mlmatsum sc H0 = s
mlmatsum sc B0 = s, eq(1,2)
mlmatsum sc C0 = s, eq(2,1)
matrix v1 = v[1, 2...]
matrix H1 = H[2..., 2...]
matrix B1 = B[2..., 1...]
matrix C1 = C[1..., 2...]
display mreldif(v1, v0) " " mreldif(H1, H0) " " mreldif(B1, B0) " " mreldif(C1, C0) " " H[1,1] + B[1,1] + C[2,1]
version 10: matrix list H
global ML_xc2 nocons
global ML_x1 i.g x
mlmatsum sc B = s, eq(1,2)
version 10: matrix list B
* mleval reads factor-variable columns from the vector's stripe.
global ML_n 1
global ML_fp1 1
global ML_lp1 5
matrix b = (0, 1, 2, 3, 4)
matrix colnames b = 1b.g 2.g 3.g x _cons
mleval xb = b, eq(1)
generate check = 1 * (g == 2) + 2 * (g == 3) + 3 * x + 4
assert xb == check
* An equation of more columns than mpvarpar is summed by row bands over
* the whole sample, also when the sample is too small to be split: every
* element equals the serial sum (here the 40 observations' products of
* j and l, times s).
drop _all
set matsize 400
set obs 40
generate byte samp = 1
forvalues j = 1/301 {
  quietly generate double z`j' = `j'
}
generate double s = 1 + (_n == 1)
global ML_samp samp
global ML_n 1
global ML_x1 z1-z301
global ML_xc1 1
global ML_w
quietly set processors 1
quietly mlmatsum sc S1 = s
capture quietly set processors 2
quietly mlmatsum sc S2 = s
quietly set processors 1
display S1[1,1] " " S1[301,300] " " mreldif(S1, S2)
