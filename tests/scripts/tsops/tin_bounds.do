* tin() and twithin() on a daily time variable: a missing bound leaves that
* side open; no bounds at all, tin() or tin(,), takes every time.
set obs 5
generate t = d(1jan2020) + _n - 1
format t %td
tsset t
count if tin(2jan2020, 4jan2020)
count if twithin(2jan2020, 4jan2020)
count if tin(3jan2020, )
count if tin(, 2jan2020)
count if tin(,)
count if tin()
count if twithin()
capture noisily count if tin(2jan2020)
capture noisily count if tin(nodate, )
