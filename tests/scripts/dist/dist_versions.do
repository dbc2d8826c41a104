* Old names and computations that the version setting selects.
version 6
display %9.4f invt(10, 0.95) " " %9.4f invchi(5, 0.95)
version 7
display invchi(5, 0.95)
display %9.4f invt(10, 0.95)
version 9
display invbinomial(10, -0.5, 0.3) " " _invbinomial_old(10, -0.5, 0.3)
display normd(0) == normalden(0) " " norm(1) == normal(1)
version 10
display normd(0)
version 12
display nchi2(4.5, 2, 3) " " nchi2(201, 2, 3) " " nibeta(2, 3, 5000, 0.5)
version 13
display (nchi2(4.5, 2, 3) < .) " " (nibeta(2, 3, 5000, 0.5) < .)
display reldif(.a, .a)
version 7
display reldif(.a, .a)
* The old-version beta family.
display _Ftail_old(3, 10, 0) " " _F_old(3, 10, -1) " " reldif(_F_old(3, 10, 2) + _Ftail_old(3, 10, 2), 1) < 1e-12
display _ttail_old(10, 0) " " _invttail_old(10, 0.5) " " _invibeta_old(2, 3, 0) " " %9.6f _ibeta_old(2, 3, 0.4)
display reldif(_Binomial_old(10, 3, 0.3), binomialtail(10, 3, 0.3)) < 1e-10
