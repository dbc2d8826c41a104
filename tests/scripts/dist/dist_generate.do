* generate evaluates each family on several threads with the same cells as
* on one: d counts the cells that differ.
set obs 20000
generate double u = (_n - 0.5) / _N
generate double x = 8 * u - 4
program define same
	quietly set processors 1
	quietly generate double a = `0'
	quietly set processors `=min(8, c(processors_max))'
	quietly generate double b = `0'
	quietly generate long d = sum(a != b)
	display "`0': " d[_N] " " (a[1000] < .)
	drop a b d
end
same ibeta(2.5, 3.5, u)
same normal(x)
same invttail(10, u)
same binomial(20, 7, u)
same gammap(3, 4*u)
same poisson(5, 20*u)
same nt(10, 1, x)
same nchi2(4, 2, 10*u)
same digamma(x)
same hypergeometric(50, 20, 10, 20*u)
same cauchy(0, 1, x)
same weibull(1.5, 2, 3*u)
same binormal(x, 0.5, 0.3)
same trinormal(x, 0.2, -0.3, 0.5, 0.1, 0.2)
same tukeyprob(3, 10, 4*u)
same dunnettprob(3, 10, 3*u)
same igaussian(1, 2, 3*u)
same nF(3, 10, 2, 4*u)
same max(u, x, .)
same mod(x, 1.5)
same invgammap(2, u)
same _hyp2f1(x)
same dgammapda(2, 4*u)
