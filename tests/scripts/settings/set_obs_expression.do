* set obs takes an expression's value: a number written with an exponent
* or a power, arithmetic, a scalar. A value that is not a whole number is
* refused as before; one past the limit, however large, is out of range.
set obs 1e3
display _N
set obs 2^10
display _N
set obs 10 * 100 + 30
display _N
scalar want = 1040
set obs want
display _N
set obs _N + 10
display _N
set obs 2^63
set obs 2^40
set obs 1e300
set obs -2^3
set obs 1e3 / 7
set obs 1e3 + .
set obs (1050
display _N
