* fdadescribe leaves r() empty whenever it fails, however early: results
* of an earlier description never survive a failed one
set obs 2
generate x = _n
fdasave two
local fails `""nosuchfile" "two, bogus" "two, member(nosuch)" "two, member(abcdefghi)""'
foreach args of local fails {
  quietly fdadescribe two
  display "before: r(N) = " r(N) ", r(n_members) = " r(n_members)
  capture noisily fdadescribe `args'
  display "fdadescribe `args': rc " _rc
  return list
}
