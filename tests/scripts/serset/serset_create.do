* The omit rules: the default keeps the first of a run of all-missing
* observations; the others as their names say.
clear
input y x
1 1
2 .
. .
. .
. .
4 4
end
serset
display r(id)
foreach rule in "" omitanymiss omitallmiss omitdupmiss omitnothing {
    serset create y x, `rule'
    display "`rule': id " r(id) " N " r(N) " k " r(k)
}
capture noisily serset create y x, omitanymiss omitallmiss
display _rc
display r(id)
serset
display r(id) " " r(N)
serset create y x if y < 3
display r(N) " " `: serset min y' " " `: serset max x'
serset create y x in 4/6, omitnothing
display r(N)
* Operated names and the names serset use gives them.
gen t = _n
tsset t
serset create L.x L_x x
display "`: serset varnames'"
serset use, clear
display "`r(varnames)'"
describe, simple
list
* Errors.
clear
capture noisily serset 5
display _rc
capture noisily serset bogus
display _rc
capture noisily serset set x
display _rc
capture noisily serset 3000
display _rc
serset clear
capture noisily serset use
display _rc
capture noisily serset sort
display _rc
capture noisily serset reset_id 2
display _rc
