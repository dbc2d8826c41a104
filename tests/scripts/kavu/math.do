* Kavu numeric built-ins: elementwise over matrices, the expression's numbers
kavu: normal((0, 1.96))
display normal(0) "  " normal(1.96)
kavu: chi2(2, 3)
display chi2(2, 3)
kavu: invttail(10, (0.025 \ 0.05))
kavu: atan2(0, 1)
kavu: normalden(2, 2)
kavu: (1, 2, 3, 4) :+ 0
kavu: F((1, 2, 3, 4), (1 \ 2 \ 3), 2)
kavu: normal((1, 2) \ (3, 4) \ (5, 6) \ (7, 8)) 
kavu: chi2((1 \ 2 \ 3 \ 4), (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9))
kavu: normal("a")
kavu: normal(1+2i)
* missing values and edges
kavu: normal(.), floor(.a), mod(.a, 2), mod(7, -3), mod(7, 0), round(-2.5)
kavu: floatround(0.1), floatround(1e39), floatround(.z)
kavu: logisticden(0, 1e-300, 1e10), invlogistic(1e-310), logistic(1)
kavu: sqrt(-4), sqrt(-4+0i), ln(0), exp(-710)
kavu: factorial(2+0i)
kavu: arg(1)
kavu: arg(-1+0i)
kavu: trinormal(1, 1, 1, 0, 0, 0)
* complex parts and relative differences
kavu: C(1, 2), conj(1+2i)
kavu: Re(3-4i), Im(3-4i), abs(3-4i)
kavu: reldif((1, 2), (1, 3)), mreldif((1, 2), (1, 3))
* discrete probabilities
kavu: poissonp((1, 2, 3), (0 \ 1))
kavu: poissonp((1, 2, 3), (1, 2))
kavu: hypergeometricp((1, 2 \ 3, 4), (1 \ 2 \ 3), 1, 1)
* random draws
kavu: rseed(1)
kavu: rnormal(2, 3, (0 \ 10), 1)
set seed 1
display rnormal() "  " rnormal(10)
kavu: rnormal(1, 1, (1, 2, 3), (1, 2))
kavu: rnormal(-1, 1, 0, 1)
kavu: rhypergeometric(1, 1, (1, 2), (1, 2, 3), (1, 2, 3, 4))
kavu: runiform(1, 2, 3)
kavu: rdiscrete(1, 8, (0.25, 0.75))
kavu: rdiscrete(2, 3, 1)
kavu: rdiscrete(2, 3, (0.3, 0.3, 0.3))
kavu: rdiscrete(2, 3, (1.2, -0.2))
kavu: mt64bits(0, 1)
kavu: s = rseed(); a = runiform(1, 3); rseed(s); b = runiform(1, 3); a == b
* Box-Cox smearing
kavu: xb = (1 \ 2 \ 3); res = (-0.25 \ 0.25 \ 0.75); out = (0 \ 0 \ 0)
kavu: _boxcox_smearing_u(1, xb, res, out); out
kavu: _boxcox_smearing_u(0.5, xb, res, xb); xb
kavu: _boxcox_smearing_u(0, xb, res, out)
