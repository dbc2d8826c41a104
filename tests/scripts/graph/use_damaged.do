* A graph file found damaged partway is refused with its code, and the
* graph in memory stays whole: saved again, it is the same file.
set obs 1
gdi init 6 4 255 255 255
gdi linergb = 10 20 30
gdi penchange
gdi line 100 100 5000 5000
gdi text 1000 1000 kept
gdi end
graph save kept.gph, replace
quietly checksum kept.gph
local sum = r(checksum)
foreach f in cut no_end unknown_command {
    capture noisily graph use gph_use_`f'.gph
    display "`f': " _rc
    graph save again.gph, replace
    quietly checksum again.gph
    assert r(checksum) == `sum'
}
* A dash list of index -1 (no entries, a solid line) and a second header
* within the list are both part of the format.
foreach f in dash_none header_again {
    capture noisily graph use gph_use_`f'.gph
    display "`f': " _rc
    capture noisily graph export `f'.svg, replace
    display "`f' exported: " _rc
}
