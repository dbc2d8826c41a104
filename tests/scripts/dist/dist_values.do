* Values the distribution functions fix exactly, and their missing and
* domain results, family by family.
* beta, t, F
display %21.16g ibeta(2, 3, 0.4) " " ibetatail(2, 3, 0.4) " " ibeta(1e-11, 3, 0.5) " " ibeta(2, 3, -1)
display Ftail(1, 10, 0) " " F(1, 10, 0) " " Ftail(1e-10, 10, 1) " " Ftail(1, ., 3)
display ttail(10, 0) " " tprob(10, 0) " " reldif(ttail(10, 2), tprob(10, 2)/2)
display betaden(1, 3, 0) " " betaden(0.5, 3, 0) " " betaden(2, 3, 1.2)
display Fden(2, 5, 0) " " Fden(1, 5, 0) " " Fden(4, 5, 0)
display invibeta(2, 3, 0) " " invibeta(2, 3, 1) " " invFtail(3, 10, 1) " " invF(3, 10, 1) " " invt(5, 0.5)
display %9.4f invt(5, 0.975) " " %9.4f invttail(5, 0.025)
* binomial, negative binomial, hypergeometric
display binomial(10, 3, 0) " " binomial(10, 10, 0.3) " " binomial(10, -1, 0.3) " " binomialtail(10, 0, 0.3) " " binomialtail(10, 11, 0.3)
display binomial(10.9, 3.7, 0.5) == binomial(10, 3, 0.5)
display reldif(binomialp(10, 0, 0.3), 0.7^10) < 1e-15 " " binomialp(10, 10, 1) " " binomialp(2e6, 1, 0.5)
display invbinomial(10, 10, 0.5) " " %9.6f invbinomial(10, 0, 0.5) " " %9.6f invbinomialtail(10, 10, 0.5)
display nbinomial(3, 5, 1) " " nbinomialtail(3, 0, 0.2) " " %9.6f nbinomialp(2.5, 0, 0.4)
display %9.6f hypergeometricp(10, 3, 4, 2) " " hypergeometric(10, 3, 4, 3) " " hypergeometric(200000, 10, 10, 1) " " hypergeometricp(10, 3, 4, 4)
display E1overkHyp(10, 10, 4) " " E1overkBin(10, 10, 4) " " E1overkBin(10, 3.5, 4)
* noncentral t
display nt(10, 0, 0) " " nttail(10, 0, 0) " " nt(0, 1, 1) " " nt(10, 1001, 1) " " ntden(10, 2, 1e101)
display invnt(10, 0, 0.975) == invt(10, 0.975) " " invnt(0.5, 1, 0.5) " " invnt(10, 1, 1e-9)
display npnt(10, 1, nt(10, 5, 1))
* gamma, chi-squared, Poisson
display %18.16f gammap(1, 1) " " gammap(1, 0) " " gammaptail(1, -3) " " gammap(5e-11, 1) " " gammap(2e17, 1)
display chi2(2, 2) == gammap(1, 1) " " chi2(1e-10, 1) " " chi2tail(3, -1)
display invgammap(1, 0) " " invgammaptail(1, 1) " " invgammaptail(1, 0) " " invgammap(1, 1)
display gammaden(1, 2, 0, 0) " " gammaden(0.5, 1, 0, 0) " " gammaden(2, 1, 0, 0) " " gammaden(2, 1, 5, 3)
display %18.16f poisson(2, 0) " " poissontail(2, 0) " " (poisson(2, 1.9) == poisson(2, 1)) " " poisson(0, 1) " " poissonp(2e8, 1)
display invpoissontail(0, 0.5) " " %18.16f invpoisson(0, 0.5)
display chiprob(2, -1) " " _invchi2tail_old(2, 1) " " _invchi2tail_old(2, 0) " " _invgammap_old(., 0)
* incomplete gamma derivatives, digamma, trigamma
display dgammapdx(2, 0) " " dgammapdx(1, 0) " " dgammapdx(2, -1) " " %18.16f dgammapdx(1, 1) " " %18.16f dgammapdxdx(1, 1)
display dgammapda(5e-8, 1) " " %9.6f dgammapdx(5e-8, 1)
display %18.16f _gammap_old(2, 3)
display digamma(1) == -0.5772156649015329 " " reldif(trigamma(1), _pi^2/6) < 1e-15
display digamma(0) " " digamma(-2) " " digamma(-2e7) " " trigamma(1e-200)
* 2F1 and Bessel polynomials
display _hyp2f1(0) " " %15.13f _hyp2f1(1) " " _hyp2f1(1.5) " " (_hyp2f1(-3) < .)
display _lnbk(0.5, 3) == ln(3.25) " " _lnbk(2, 1) " " _lnbk(-1, 3) " " _lnbk(1, 70000)
display %18.16f _dibk(0.5, 2) " " %18.16f _tribk(0.5, 2) " " _dibk(0.5, 1)
* Cauchy, Laplace, exponential, Weibull
display %18.16f cauchyden(0, 1, 0) " " cauchy(0, 1, 1) " " invcauchy(0, 1, 1e-9) " " cauchy(0, 1e-101, 0) " " cauchy(0, 1, 1e308)
display %18.16f lncauchyden(0, 1, 0)
display laplace(0, 1, 0) " " laplaceden(0, 1, 0) " " lnlaplaceden(0, 1, 0) == -ln(2) " " invlaplace(0, 1, 0.5) " " invlaplace(0, 1, 1e-9) " " laplace(0, 1e-308, 1)
display exponential(1, 0) " " exponential(1, -1) " " exponentialtail(1, 0) " " invexponentialtail(1, 1) " " %18.16f invexponential(1, 0.0005)
display weibull(2, 1, 5, 3) " " weibulltail(2, 1, 5, 3) " " weibulltail(2, 1, 5, 5) " " weibullden(1, 2, 0, 0) " " weibullden(0.5, 1, 0, 0) " " weibullden(2, 1, 0, 0)
display weibull(1, 1, 1) == 1 - exp(-1) " " weibullph(1, 1, 1) == 1 - exp(-1) " " weibullphden(1, 2, 0, 0) " " %18.16f invweibullph(1, 2, 0, 0.5) " " weibull(0, 1, 1) " " weibull(1, 0, 1)
* inverse Gaussian and two log densities
display %18.16f igaussian(1, 1, 1) " " igaussian(1, 1, 0) " " igaussian(0, 1, 0) " " igaussianden(0, 1, 0)
display igaussiantail(1, 1, 0) " " igaussiantail(1, 1, 1e3) " " igaussianden(1, 1, -1) " " lnigaussianden(1, 1, -1)
display invigaussian(1, 2e8, 0.5) " " invigaussian(1, 1, 1e-11) " " lnigammaden(1, 1, 1) " " lnigammaden(1, 1, 9e307)
display reldif(lngentden(0, 1, 1, 0), -ln(_pi)) < 1e-15 " " (lngentden(0, 1, 1, 1e300) < .)
* normal
display normal(0) " " normal(8.572) " " normal(-37.6) " " (lnnormal(-40) < .) " " lnnormal(39)
display normalden(0, 0, 1) " " normalden(1, 0, 0) " " %18.16f normalden(1, 2, 3) " " %18.16f lnnormalden(1, 2, 3)
display _Eabsk(0, 1, 2) " " %18.16f _Eabsk(0, 1, 1) " " _Eabsk(3, 1, 0) " " _Eabsk(1, 0, 2)
* bivariate and trivariate normal
display binormal(0, 0, 0) " " %18.16f binorm(0, 0, 0.5) " " binormal(1, 2, 1) == normal(1) " " binormal(1, -1, -1) " " binormal(-9, 0, 0.3) " " binormal(9, 0, 0.3) " " binormal(0, 0, 1.0001)
display %9.6f trinormal(0, 0, 0, 0, 0, 0) " " %9.6f trinormal(0, 0, 0, 0.5, 0.5, 0.5) " " trinormal(0, 0, 0, 0, 0, 0, 2) " " trinormal(0, 0, 0, 0, 0, 0, 5001) " " trinormal(0, 0, 0, 0.9, 0.9, -0.9)
* studentized range, Tukey, Dunnett
display srangeprob(1, 1, 10, 3) " " srangeprob(3, 0, 10, 3) " " srangeprob(3, 1.5, 10, 3) " " srangeprob(3, 1, 1.5, 3) " " srangeprob(3, 1, 10, -1) " " srangeprob(3, 1, 10, .)
display invtukeyprob(3, 10, 0) " " invtukeyprob(3, 10, 1) " " dunnettprob(0, 10, 2) " " dunnettprob(3, 10, -1) " " invdunnettprob(2, 20, 0) " " invdunnettprob(2, 20, 1)
* noncentral chi-squared, beta and F
display nchi2(4, 0, 3) == chi2(4, 3) " " nchi2(4, 2, 0) " " nchi2tail(4, 2, 0) " " nchi2(4, 10001, 3) " " nchi2(1e7, 2, 3)
display nchi2den(2, 3, 0) == exp(-1.5)/2 " " nchi2den(1, 3, 0) " " nchi2den(3, 3, 0) " " invnchi2(3, 2, 1) " " invnchi2(3, 2, 0)
display nibeta(2, 3, 0, 0.4) == ibeta(2, 3, 0.4) " " nibeta(2, 3, 5, 0) " " nibeta(2, 3, 5, 1) " " nbetaden(2, 3, 1001, 0.5) " " nbetaden(2, 3, 4, 1)
display nFtail(3, 10, 2000, 1) " " (nF(3, 10, 2000, 1) < .) " " invnF(3, 10, 2, 0) " " invnF(3, 10, 2, 1 - 2^-13) " " (invnF(3, 10, 2000, 0.5) < .) " " npnF(3, 10, 1, 0.9995)
