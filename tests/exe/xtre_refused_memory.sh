#!/usr/bin/env bash
# A random-effects evaluation whose per-panel memory is refused while the
# panels run on threads ends with r(909), and the session goes on: the
# next evaluation, on one processor, gives the likelihood, gradient and
# negative Hessian of a fresh session (the threads' buffers of the failed
# run are not reached again).
source "$(dirname "$0")/lib/common.sh" "$1"
under_sanitizer && exit 77
printf 'display "max " c(processors_max)\n' | "$korva" -q > max.txt 2>&1
grep -q '^max [2-9]\|^max [1-9][0-9]' max.txt || exit 77

cat > small.do <<'EOF'
clear
set obs 40
generate byte id = ceil(_n/4)
generate double x1 = mod(_n*7, 11)/8 - .5
generate double x2 = mod(_n*5, 13)/10 - .6
generate byte yb = mod(_n*3 + id, 4) < 2
generate byte yc = mod(_n*5 + id, 4)
generate byte w = 1
generate double xbb = .4*x1 - .3*x2 + .2
generate double ll = 7
generate double sh = .9
generate double hh = .1
matrix b = (.4, -.3, .2, -.2)
set processors 1
foreach fam in logit probit cloglog poisson {
  local y = cond("`fam'" == "poisson", "yc", "yb")
  foreach o in noadapt "shat(sh) hh(hh)" {
    capture noisily _XTLLCalc `y' x1 x2, xbeta(xbb) b(b) w(w) lnf(ll) g(G) negH(NH) ivar(id) `o' `fam'
    display "result `fam': rc " _rc " lnf " %21x ll[_N] " g " %21x G[1,1] " " %21x G[1,4] " negH " %21x NH[1,4] " " %21x NH[4,4]
  }
}
EOF
# One panel of 300,000 observations and 200 covariates (the thread that
# evaluates it needs far more than the limit leaves), ten small ones.
cat > big.do <<'EOF'
set obs 310000
generate long id = cond(_n <= 300000, 1, 2 + floor((_n - 300001)/1000))
forvalues j = 1/200 {
  quietly generate byte x`j' = mod(_n*`j', 7) - 3
}
generate byte yb = mod(_n*3, 4) < 2
generate byte w = 1
generate double xbb = 0
generate double ll = 7
matrix b = J(1, 202, 0)
set processors 2
capture noisily _XTLLCalc yb x1-x200, xbeta(xbb) b(b) w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit quad(2)
display "big: rc " _rc
EOF
cat big.do small.do > job.do
"$korva" -q < small.do > fresh.txt 2>&1
(ulimit -v 600000; exec "$korva" -q < job.do > out.txt 2>&1)
rc=$?
check "the session goes on (exit $rc)" test "$rc" = 0
check "refused memory: 909" grep -q '^big: rc 909$' out.txt
grep '^result' fresh.txt > want.txt
grep '^result' out.txt > got.txt
check "eight fresh results" test "$(grep -c 'rc 0 ' want.txt)" = 8
check "the later serial results are a fresh session's" cmp -s want.txt got.txt
exit $fail
