* Graph files whose page-size command holds NaN, a width of 0 inches or a
* width of 0 units: every translation to a device refuses them as no graph
* file of the format (r(610)) and writes no output, showing them as as-is
* files fails as a bad file (r(692)); the data in memory stay.
set obs 2
generate y = _n
_datasignature
local sig "`r(datasignature)'"
foreach f in gph_page_nan gph_page_width_zero gph_page_extent_zero {
    foreach ext in svg eps pdf ps {
        capture noisily translate `f'.gph out.`ext'
        display "`f' `ext': " _rc
        confirm new file out.`ext'
    }
    capture noisily _asis use `f'
    display "`f' shown: " _rc
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
