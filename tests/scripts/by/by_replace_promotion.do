* replace under by reports a storage type it had to widen once, after the
* last group, whichever group needed the wider type: each case is run
* without by and with by, and the two must print the same note
set obs 9
generate g = ceil(_n / 3)
sort g
generate str1 s = "a"
generate k = _n
foreach cond in "g == 1" "g == 2" "g == 3" "k == 1 | k == 9" {
  generate byte b = 1
  generate byte c = 1
  display "-- if `cond'"
  replace b = 300 if `cond'
  by g: replace c = 300 if `cond'
  assert b == c
  drop b c
}
* a string that has to grow in the first group
generate str1 t = "a"
by g: replace s = "longer" if g == 1
replace t = "longer" if g == 1
assert s == t
* two steps: byte to int in the first group, then int to float in the second
generate byte d = 1
by g: replace d = 300 if g == 1
by g: replace d = cond(g == 1, 1000, 1.5) if _n == 1
describe d
list g d, sepby(g) noobs
