* _kalman1: missing regressors and a missing dependent value, a missing time
* value, the shape checks with their product lines, the name and option
* errors, each failure leaving Xi and P as they were.
set obs 8
generate double t = _n
generate double y = mod(_n * 5, 7) / 2
generate double x = _n / 4
replace x = . in 3
replace y = . in 5
generate double p = .
generate double v = .
generate double l = .
program define local_level
  matrix F = (1)
  matrix M2 = (0)
  matrix Q = (0.5)
  matrix b = (1.5, 2)
  matrix colnames b = _cons x
  matrix H = (1)
  matrix Xi = (0)
  matrix M7 = (0)
  matrix R = (2)
  matrix P = (10)
end
_kalman1 p v l : y F M2 Q b H Xi M7 R P
sort t
char _dta[_TStvar] t
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P
* Observation 3 (x missing): missing prediction, its variance, 0 and no
* update; observation 5 (y missing): its prediction, 0 and no update, so
* observation 6 has the same state and the variance grown by Q.
list t p v l in 2/6, noobs
display (abs((p[6] - 2 * x[6]) - (p[5] - 2 * x[5])) < 1e-14) " " (v[6] == v[5] + 0.5) " " (v[4] == v[3] + 0.5)
matrix list Xi
matrix list P
* A missing time value at a used observation.
replace p = .
replace t = . in 8
sort t
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P
list t p in 6/8, noobs
matrix list Xi
replace t = 8 in 8
sort t
* An observation left out by if does not move the clock: the state after
* leaving out the last observation is that of the run over 1/7.
_kalman1 p v l : y F M2 Q b H Xi M7 R P in 1/7
matrix a = (Xi, P)
local_level
_kalman1 p v l : y F M2 Q b H Xi M7 R P if t != 8
matrix c = (Xi, P)
display mreldif(a, c)
* The shape checks.
local_level
matrix H = (1 \ 0)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
local_level
matrix Xi = (0 \ 0)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
local_level
matrix P = (1, 0)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
local_level
matrix F = (1, 0 \ 0, 1)
matrix H = (1 \ 0)
matrix Xi = (0 \ 0)
matrix P = (1, 0 \ 0, 1)
matrix Q = (1, 0 \ 0, 1)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix list P
matrix F = (1, 0 \ 0, 1 \ 1, 1)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix F = (1, 0 \ 0, 1)
matrix Xi = (0, 1 \ 0, 1)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix Xi = (0 \ 0)
matrix R = (1, 0)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix R = (1)
matrix Q = (1)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix Q = (1, 0 \ 0, 1)
matrix b = (1 \ 2)
_kalman1 p v l : y F M2 Q b H Xi M7 R P
matrix list Xi
matrix list P
* Names, the colon and the options.
local_level
_kalman1 p v l y F M2 Q b H Xi M7 R P
_kalman1 p v nosuch : y F M2 Q b H Xi M7 R P
_kalman1 p v
_kalman1 p v l : y F M2 Q b H Xi nosuch R P
_kalman1 p v l : y F M2 Q b H Xi M7 R P, bogus
_kalman1 p v l : y F M2 Q b H Xi M7 R P, s p prime(1)
matrix list Xi
