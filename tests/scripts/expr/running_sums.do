* Each sum() of an expression has its own running sum, five at most, also
* when the argument of a sum() holds sum() calls of its own.
set obs 4
generate x = _n
* Five nested sums: the fifth iterated running sum of 1..4 is 1, 7, 28, 84.
generate s5 = sum(sum(sum(sum(sum(x)))))
generate s4 = sum(x) + sum(x) + sum(x) + sum(sum(x))
list, noobs
* A sixth sum, nested or not, is refused and nothing is generated.
capture noisily generate t6 = sum(sum(sum(sum(sum(sum(x))))))
capture noisily generate u6 = sum(x) + sum(x) + sum(x) + sum(x) + sum(sum(x))
capture noisily generate v6 = sum(x) + sum(x) + sum(x) + sum(x) + sum(x) + sum(x)
describe, short
