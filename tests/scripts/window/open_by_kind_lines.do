* The lines the desktop submits when it opens files by kind and from the log
* and translate dialogs, with names holding a dollar sign: written as the
* desktop writes them, each reaches the file of that very name.
global b zzz
set obs 3
generate x = _n
save "a\$b.dta"
set obs 5
save "azzz.dta"
clear
* A dataset opened by its kind.
use "a\$b.dta"
display _N
* The question's Save: the save line, then the use without clear.
replace x = 10 in 1
save `"kept "copy".dta"'
use "a\$b.dta"
display x[1]
* Don't Save.
replace x = 20 in 1
capture noisily use "a\$b.dta"
use "a\$b.dta", clear
display x[1]
* A graph file shown again by graph use.
graph7 x x
quietly graph save "fig.gph", replace
graph use "fig.gph"
display _rc
* A path diagram: the terminal host has no builder window to open it in.
capture noisily sembuilder "m\$b.krsem"
display _rc
* The Log button's line on a new file, the close item's line.
quietly log using "l\$b.kmcl"
display "logged"
quietly log close
confirm file "l\$b.kmcl"
capture confirm file "lzzz.kmcl"
display _rc
* The existing file with Append.
quietly log using "l\$b.kmcl", append
quietly log close
* The translate dialog's line.
translate "l\$b.kmcl" "o\$b.log", replace linesize(60) translator(kmcl2log)
confirm file "o\$b.log"
capture confirm file "ozzz.log"
display _rc
