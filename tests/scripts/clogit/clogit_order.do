* The check that the sample lies in group order is made in the walk that
* partitions the groups: on one processor and on four, groups in order, a
* pair out of order early, late or where a piece may start, and a string
* group variable give the notes, the sample and the estimates of the sort.
set debug on
set vx MIN_MARK 1
program define build
  args swap
  drop _all
  quietly set obs 600
  generate double g = ceil(_n / 6)
  generate double x1 = mod(_n * 37, 101) / 10
  generate double x2 = mod(_n * 7, 11) / 4
  generate byte y = mod(_n * 13 + g, 6) == 0 | mod(_n, 17) == 0
  * Groups where every member or none is positive are dropped.
  quietly replace y = 0 if g == 3
  quietly replace y = 1 if g == 7
  if `swap' > 0 {
    quietly replace g = g + 1000 in `swap'
  }
end
* On one processor the estimates are shown to the bit; on more (four, or
* as many as the machine has) they are those of one processor up to the
* rounding of sums split among the threads.
program define same
  args procs
  if `procs' == 1 {
    matrix list e(b), format(%21x)
    display %21x e(ll) " " %21x e(ll_0) " " e(N)
    matrix one_b = e(b)
    scalar one_ll = e(ll)
    scalar one_ll0 = e(ll_0)
  }
  else {
    matrix many_b = e(b)
    display (mreldif(many_b, one_b) < 1e-12) (reldif(e(ll), one_ll) < 1e-12) (reldif(e(ll_0), one_ll0) < 1e-12) " " e(N)
  }
end
program define fit
  args procs
  quietly set processors `=min(`procs', c(processors_max))'
  _clogit y x1 x2, group(g) nodisplay
  same `procs'
  quietly count if e(sample)
  display r(N)
end
foreach swap in 0 5 97 300 450 599 {
  build `swap'
  fit 1
  fit 4
}
build 0
generate str8 gs = string(1000 - g)
quietly set processors 1
_clogit y x1 x2, group(gs) nodisplay
same 1
quietly set processors `=min(4, c(processors_max))'
_clogit y x1 x2, group(gs) nodisplay
same 4
quietly set processors 1
* The groups are walked with their partition: what the walk finds is what
* it finds after a sort (a pair out of order at 450), on one processor and
* on four. A weight that varies within a group, with frequency weights
* constant within groups the weighted counts, and a covariate and an
* offset constant within every group.
foreach swap in 0 450 {
  build `swap'
  generate byte wv = 1 + mod(g, 3)
  quietly replace wv = 5 in 20
  generate double z = g / 7
  generate double off = mod(g, 5) / 10
  foreach procs in 1 4 {
    quietly set processors `=min(`procs', c(processors_max))'
    capture noisily _clogit y x1 x2 [fw=wv], group(g) nodisplay
    display _rc
    _clogit y x1 x2 z [fw=wv] if g != 4, group(g) offset(off) nodisplay
    same `procs'
  }
}
quietly set processors 1
