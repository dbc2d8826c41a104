* A graph file whose page-size command holds NaN: every translation to a
* device refuses it as no graph file of the format (r(610)) and writes no
* output; the data in memory stay.
set obs 2
generate y = _n
_datasignature
local sig "`r(datasignature)'"
foreach ext in svg eps pdf ps {
    capture noisily translate gph_bad_numbers.gph out.`ext'
    display "`ext': " _rc
    confirm new file out.`ext'
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
