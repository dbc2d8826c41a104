* _kalman1 against a numpy filter (tests/ref/smooth_ref.py): a local-level
* model with a constant (plain, p0, primeiter(2) and stateonly) and an AR(2)
* state with a regressor, over a time variable with a gap of one period.
quietly run kalman_ref.values
set obs 20
generate double n = _n
generate double t = n + (n >= 8)
generate double y = mod(n * 7, 11) / 3 + n / 5
generate double x = mod(n * 3, 7) / 2
sort t
char _dta[_TStvar] t
generate double p = .
generate double v = .
generate double l = .
program define same
  args tag
  scalar m = 0
  forvalues i = 1/20 {
    scalar m = max(m, reldif(p[`i'], `tag'_p[1, `i']))
    scalar m = max(m, reldif(v[`i'], `tag'_v[1, `i']))
    scalar m = max(m, reldif(l[`i'], `tag'_l[1, `i']))
  }
  matrix xr = vec(Xi)'
  matrix pr = vec(P)'
  display "`tag' " (m < 1e-12) " " (mreldif(xr, `tag'_xi) < 1e-12) " " (mreldif(pr, `tag'_P) < 1e-12)
end
program define local_level
  matrix F = (1)
  matrix M2 = (0)
  matrix Q = (0.5)
  matrix b = (1.5)
  matrix colnames b = _cons
  matrix H = (1)
  matrix Xi = (0)
  matrix M7 = (0)
  matrix R = (2)
  matrix P = (10)
end
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P
same ll
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P, p0
same llp0
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P, primeiter(2)
same llpr
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P, stateonly
same llso
matrix F = (0.5, 0.3 \ 1, 0)
matrix Q = (1, 0 \ 0, 0)
matrix b = (0.8)
matrix colnames b = x
matrix H = (1 \ 0)
matrix Xi = (0 \ 0)
matrix R = (0.5)
matrix P = (4, 1 \ 1, 3)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
same ar
