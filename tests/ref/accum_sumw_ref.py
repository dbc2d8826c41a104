#!/usr/bin/python3
# Reference values of tests/scripts/matrix/accum_sumw_threads.do: the
# analytic-weight totals, summed exactly (math.fsum), whose leading digits
# the log's "(sum of wgt is" lines show; beside them the plain left-to-right
# sums, which those lines must not show. Run by hand.
import math

w = [1e8 if n % 1000 == 1 else 0.1 + (n % 7) * 1e-9 for n in range(1, 5001)]
v = [1e12] + w[1:60]
for name, part in (('w', w), ('v in 1/60', v)):
    print('%s: exact %.17g, plain %.17g' % (name, math.fsum(part), sum(part)))
