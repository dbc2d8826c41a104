* What summarize refuses, and the results of each weight kind: the order of
* r(), the variance rule of analytic, frequency and importance weights,
* frequency weights that sum to 1, and the legacy result slots.
set obs 4
generate x = _n
generate w = _n
generate neg = _n - 2
generate half = _n / 2
summarize x, detail meanonly
summarize x [pw=w]
summarize x [iw=w], detail
summarize x [aw=neg]
summarize x [iw=neg]
summarize x [fw=half]
summarize x [fw=half], detail
summarize x [aw=neg], detail
summarize x, foo
summarize x, detail separator(2)
summarize x, separator(1.5)
summarize nosuch
* r() of each weight kind: x = 1 .. 4 with weights 1 .. 4
quietly summarize x
return list
display _result(1) " " _result(2) " " _result(3) " " _result(4) " " _result(5) " " _result(6) " " _result(18)
quietly summarize x [aw=w]
display r(Var) " " r(sum_w) " " r(N)
quietly summarize x [fw=w]
display r(Var) " " r(sum_w) " " r(N)
quietly summarize x [iw=w]
display r(Var) " " r(sum_w) " " r(N)
* one observation, and frequency weights that sum to 1
quietly summarize x in 1
display r(N) " " r(Var) " " r(sd) " " r(min) " " r(max)
quietly summarize x [fw=w] in 1
display r(N) " " r(sum_w) " [" r(Var) "]"
