* a column of Kavu draws with scalar parameters is one draw per row, as generate makes them:
* the negative binomial's gamma mixture and the beta switching method give the same numbers
set obs 12
set seed 31
generate double nb = rnbinomial(50, 0.1)
generate double b = rbeta(0.8, 0.6)
generate double b2 = rbeta(0.5, 3)
kavu: rseed(31); nb = rnbinomial(12, 1, 50, 0.1); b = rbeta(12, 1, 0.8, 0.6); b2 = rbeta(12, 1, 0.5, 3)
kavu: nb == kr_data(., "nb"), b == kr_data(., "b"), b2 == kr_data(., "b2")
* three rows of four are three calls of four
kavu: rseed(7); all = rnbinomial(3, 4, 50, 0.1); rseed(7); rows = rnbinomial(1, 4, 50, 0.1) \ rnbinomial(1, 4, 50, 0.1) \ rnbinomial(1, 4, 50, 0.1)
kavu: all == rows
