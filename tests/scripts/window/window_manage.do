* window manage (and subwin) on the terminal host: the words and numbers
* are checked as in the desktop program, the windows the terminal lacks are
* found nowhere, and kept graphs are the graph windows.
capture noisily window manage
display _rc
capture noisily subwin
display _rc
capture noisily window manage frobnicate
display _rc
capture noisily window manage forward nosuch
display _rc
capture noisily window manage close results
display _rc
capture noisily window manage forward command
display _rc
capture noisily window manage forward results
display _rc
capture noisily window manage forward viewer "My page"
display _rc
capture noisily window manage forward viewer a b
display _rc
capture noisily window manage close review extra
display _rc
* numbers are decimal digits only
capture noisily window manage position graph -1 -1
display _rc
capture noisily window manage position results 10
display _rc
capture noisily window manage position results 10 20 30
display _rc
capture noisily window manage position results 10 20 30 40 50
display _rc
capture noisily window manage position results 1e3 20
display _rc
capture noisily window manage posit viewer 10 20
display _rc
capture noisily window manage size results 800 600
display _rc
capture noisily window manage plotarea results 800 600
display _rc
capture noisily window manage plot graph 800 600
display _rc
* print log only for programs of version 6 and lower
capture noisily window manage print log
display _rc
version 6
capture noisily window manage print log
display _rc
version 15.1
capture noisily window manage print view
display _rc
capture noisily window manage docklabel
display _rc
capture noisily window manage docklabel now
display _rc
capture noisily window manage maintitle
display _rc
capture noisily window manage maintitle "Survey 2024" extra
display _rc
capture noisily window manage maintitle "Survey 2024"
display _rc
capture noisily window manage maintitle reset
display _rc
capture noisily window manage prefs widescreen
display _rc
capture noisily window manage prefs tall
display _rc
capture noisily window manage prefs load
display _rc
capture noisily window manage minimize
display _rc
capture noisily window manage restore
display _rc
capture noisily window manage update variable
display _rc
capture noisily window manage rename viewer a b
display _rc
* kept graphs: closed, renamed and brought forward by name
set obs 5
generate y = _n
generate x = _n * 2
graph7 y x, title("One")
graph save one.gph
graph use one.gph, name(g1)
graph use one.gph, name(g2)
graph use one.gph, name(g3)
capture noisily window manage close graph g1
display _rc
capture noisily graph export g1.svg, name(g1)
display _rc
capture noisily window manage close graph g2 more
display _rc
capture noisily window manage rename graph g2
display _rc
capture noisily window manage rename graph g2 g3
display _rc
capture noisily window manage rename graph g2 1bad
display _rc
capture noisily window manage rename graph g2 g9
display _rc
capture noisily graph export g2.svg, name(g2)
display _rc
graph export g9.svg, name(g9)
* g9 comes forward: closing the active graph window closes it, not g3
window manage forward graph g9
window manage close graph
capture noisily graph export g9.svg, name(g9) replace
display _rc
graph export g3.svg, name(g3)
window manage close graph _all
capture noisily graph export g3.svg, name(g3) replace
display _rc
capture noisily window manage print graph nosuch
display _rc
