* _ktau against scipy's kendalltau (tests/ref/smooth_ref.py): the score is
* tau times n(n-1)/2 without ties and tau-b times sqrt((n0-n1)(n0-n2)) with
* ties; the tie sums of groups of 4, 3 and 5 by their formulas.
quietly run ktau_ref.values
set obs 25
generate double n = _n
generate double x = mod(n * 7, 31)
generate double y = mod(n * 11, 37) + n / 100
generate one = 1
_ktau x y one one
display r(score) " " (r(score) == kt_score) " " r(xt) " " r(yt) " " r(xt2) " " r(yt2) " " r(xt3) " " r(yt3)
generate double x2 = mod(n, 7)
generate double y2 = mod(n, 5)
generate tx = 3 + (x2 >= 1 & x2 <= 4)
generate ty = 5
_ktau x2 y2 tx ty
display r(score) " " (r(score) == kt_score2)
* Four groups of 4 and three of 3; five groups of 5.
display r(xt) " " 4 * 4 * 3 * 13 + 3 * 3 * 2 * 11 " " r(yt) " " 5 * 5 * 4 * 15
display r(xt2) " " 4 * 4 * 3 + 3 * 3 * 2 " " r(yt2) " " 5 * 5 * 4
display r(xt3) " " 4 * 4 * 3 * 2 + 3 * 3 * 2 * 1 " " r(yt3) " " 5 * 5 * 4 * 3
