* _ktau: tie groups of 2 and 3, a single observation, the tie tolerance of
* ten units of the double epsilon, the in range and N(), and the checks of
* the variables and of N() with the data unchanged.
input double(x y) tx ty
1 5 2 1
1 4 2 1
2 3 3 1
2 2 3 1
2 1 3 1
3 7 1 1
4 6 1 1
end
_ktau x y tx ty
return list
* One group of 2 and one of 3: t(t-1)(2t+5) gives 18 + 66.
display r(xt) " " 2 * 1 * 9 + 3 * 2 * 11 " " r(xt2) " " 2 + 6 " " r(xt3) " " 6
* A single observation: score 0 and its own tie terms.
_ktau x y tx ty in 3
display r(score) " " r(xt) " " r(xt2) " " r(xt3)
* N() ends the range; below the first observation nothing is stored.
_ktau x y tx ty in 2/7, N(4)
display r(score) " " r(xt2)
_ktau x y tx ty in 3/7, N(2)
display "`r(score)'"
* The tolerance: 1 and 1 + 4 x 2^-52 are tied, 1 and 1 + 16 x 2^-52 are
* not; a later value of exactly 0 ties only with an exact 0.
drop _all
set obs 2
generate double x = 1
generate double y = _n
generate one = 1
replace x = 1 + 4 * 2^-52 in 2
_ktau x y one one
display r(score)
replace x = 1 + 16 * 2^-52 in 2
_ktau x y one one
display r(score)
replace x = 1e-300 in 1
replace x = 0 in 2
_ktau x y one one
display r(score)
replace x = 0 in 1
_ktau x y one one
display r(score)
* Checks: four numeric variables and N() within the data; the data stay
* as they were.
generate str1 s = "a"
_ktau x y one
_ktau x y one one y
_ktau x y s one
_ktau x y one one, N(3)
_ktau x y one one, N(2)
display r(score)
list, noobs
