* the random-number functions of expressions
set seed 10
display runiform()
set seed 10
display uniform()
* rnormal(5, 0) is 5 and draws nothing; rnormal(5, -1) is missing
set seed 10
display rnormal(5, 0) " " rnormal(5, -1) " " rnormal(., 1) " " runiform()
* rchi2(4) is rgamma(2, 2) from the same state
set seed 11
display rchi2(4) " " runiform()
set seed 11
display rgamma(2, 2) " " runiform()
* runiformint(3, 3) draws nothing; empty ranges are missing
set seed 10
display runiformint(3, 3) " " runiform(1, 1) " " runiformint(3, 2) " " runiform(2, 1) " " runiform(0, .) " " runiform()
display runiformint(3.5, 3.7) " " runiformint(-2^53 - 2, 0) " " runiformint(0, 2^53 + 2)
set seed 12
set obs 12
generate double k = runiformint(1, 6)
generate double r = runiform(-1, 1)
list, noobs
* matuniform() draws its elements row by row from the generator in force
set seed 10
matrix U = matuniform(2, 2)
display el("U", 1, 1) " " el("U", 1, 2) " " el("U", 2, 1) " " el("U", 2, 2)
set seed 10
display runiform() " " runiform() " " runiform() " " runiform()
* the generator-specific names
set seed_kiss32 3
set seed_mt64 3
set seed_mt64s 3
display runiform_kiss32() " " runiform_mt64() " " runiform_mt64s()
display runiform_kiss32(1, 2) " " runiformint_kiss32(1, 100) " " rnormal_kiss32() " " rnormal_kiss32(1) " " rnormal_kiss32(1, 2)
display rbeta_mt64(2, 3) " " rgamma_mt64s(2, 1) " " rt_kiss32(5) " " rpoisson_mt64(4) " " rbinomial_mt64s(20, 0.5)
display rhypergeometric_kiss32(20, 5, 6) " " rnbinomial_mt64(2, 0.5) " " rchi2_mt64s(3) " " rlogistic_kiss32()
display rlogistic_mt64(2) " " rlogistic_mt64s(1, 2) " " rweibull_kiss32(2, 1) " " rweibull_mt64(2, 1, 5)
display rweibullph_mt64s(2, 1) " " rweibullph_kiss32(2, 1, 5) " " rexponential_mt64(2) " " rigaussian_mt64s(1, 2)
display rlaplace_kiss32(0, 1) " " rcauchy_mt64(0, 1)
* parameters outside the domains give missing values
display rgamma(0, 1) " " rbeta(0.2, 0.1) " " rt(0.5) " " rpoisson(0) " " rbinomial(10, 0) " " rhypergeometric(10, 10, 3)
display rnbinomial(2, 1) " " rlogistic(0, -1) " " rweibull(0.005, 1) " " rexponential(0) " " rigaussian(-1, 1)
display rlaplace(0, 0) " " rcauchy(0, 0) " " rchi2(-1)
* wrong argument counts
display rnormal(1, 2, 3)
display rpoisson()
display runiform(1)
display runiformint(1)
display rweibull(1)
display foo_mt64()
