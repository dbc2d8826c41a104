* cox shuffles its records before sorting them, with two draws of the sort
* generator per swap: (n div 2) swaps over the n exit records without entry
* times or strata, N swaps over all 2N records with them, and under id()
* first (N div 2) swaps over the entry records for the implied entry times.
* On the 32-bit path each draw is one step x <- 68969 x mod 2^31 of the
* word that leads the sort seed's state.
set type double
input t d x s t0 id
5 1 0.5 1 0 1
8 1 -1.2 2 2 2
8 0 0.3 1 1 3
3 1 1.8 2 0 4
12 1 -0.4 1 4 5
8 1 0.9 2 3 6
5 0 0.1 1 0 7
15 1 -1.5 2 5 8
3 1 1.1 1 0 9
10 0 0.0 2 2 10
end
program define sortsteps
  args steps
  scalar x_ = 123
  forvalues i = 1/`steps' {
    scalar x_ = mod(x_ * 68969, 2^31)
  }
  query sortseed
  local word = substr("`r(sortseed)'", 1, strpos("`r(sortseed)'", "X") - 1)
  display "`word' " (`word' == x_)
end
* options, observations, swaps
foreach c in ", dead(d)|5" "if _n <= 9, dead(d)|4" ", dead(d) strata(s)|10" ", dead(d) t0(t0)|10" ", dead(d) id(id)|15" {
  gettoken opts c : c, parse("|")
  local swaps = substr("`c'", 2, .)
  set sortseed 123
  quietly cox t x `opts'
  sortsteps `=2 * `swaps''
}
