* Kavu's lnfactorial() is ln(n!) of whole numbers 0 to 1e304 only: any other
* element is missing, also one within rounding of a whole number, where
* the expression function lnfactorial() still answers. Reference values
* (mpmath loggamma(n + 1)): ln(24) = 3.17805383034795, n = 170 gives
* 706.573062245787, n = 1e304 gives 6.98985868270190e+306.
kavu
v = lnfactorial((0, 1, 4, 170, 1e304))
for (i = 1; i <= 5; i++) printf("%17.15g\n", v[i])
end
kavu: lnfactorial((3.5, 4.000001, 1e-300, 1e305, -1, .a))
display lnfactorial(4.000001)
