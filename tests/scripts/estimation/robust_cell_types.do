* _ROBUST reads covariates and scores of double storage straight from the
* records; other storage types go through their conversion. With integer
* values both routes must give the same e(V) to the last bit: plain, with
* a missing covariate and a missing score in the sample, and with if.
set obs 300
generate double n = _n
generate double x1 = mod(n * 7, 11) - 5
generate double x2 = mod(n * 5, 13)
generate double e = mod(n * 13, 17) - 8
replace x1 = . in 17
replace e = . in 40
generate long x1l = x1
generate int x2i = x2
generate long el = e
matrix b = (1, 2, 3)
matrix V = (2, .5, .25 \ .5, 3, .125 \ .25, .125, 4)
program define fit
  args s x1 x2 tag cond
  matrix bb = b
  matrix VV = V
  matrix colnames bb = `x1' `x2' _cons
  matrix colnames VV = `x1' `x2' _cons
  matrix rownames VV = `x1' `x2' _cons
  ereturn post bb VV
  _ROBUST `s' `cond', minus(3)
  matrix R`tag' = e(V)
  scalar N`tag' = r(N)
end
fit e x1 x2 d
fit el x1l x2i t
display mreldif(Rd, Rt) == 0 " " Nd " " Nt
fit e x1 x2 d "if x2 > 3"
fit el x1l x2i t "if x2 > 3"
display mreldif(Rd, Rt) == 0 " " Nd " " Nt
display %12.6f Rd[1,1] " " %12.6f Rd[2,1] " " %12.6f Rd[3,3]
