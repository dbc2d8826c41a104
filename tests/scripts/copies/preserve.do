* preserve keeps a copy of the data with their file name, file date and
* changed indicator; restore brings all of it back.
set obs 3
gen id = _n
save p, replace
global fn "$S_FN"
preserve
drop in 1/2
replace id = 9
display _N " " id[1]
restore
display _N " " id[1] " " c(changed) " " ("$S_FN" == "$fn")
capture noisily restore
display _rc
* Twice at one level: 621.
preserve
capture noisily preserve
display _rc
* restore, preserve restores and keeps the copy; restore, not discards it.
drop _all
restore, preserve
display _N
drop in 1
restore, preserve
display _N
drop in 1
restore, not
display _N
capture noisily restore
display _rc
capture noisily restore, not preserve
display _rc
capture noisily preserve, bogus
display _rc
* changed: only the file name, date and changed indicator come back.
use p, clear
preserve, changed
replace id = 7 in 1
display c(changed)
restore
display id[1] " " c(changed) " " ("$S_FN" == "$fn")
* Each program level has its own slot; what a program preserved comes back
* when it ends, even after an error.
program define inner
    preserve
    drop _all
    display "inner " _N
end
program define outer
    preserve
    drop in 1
    display "outer " _N
    inner
    display "outer again " _N
    replace id = -1
    error 459
end
use p, clear
preserve
capture noisily outer
display _rc " " _N " " id[1]
restore
display _N " " id[1]
* A do-file run restores its copy too.
do pres_sub
display "after the do-file " _N " " id[1]
run pres_sub
display "after run " _N " " id[1]
include pres_sub
display "after include " _N " " id[1]
restore
display _N
