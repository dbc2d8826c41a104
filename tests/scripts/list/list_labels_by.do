* list with value labels, under by, and with the varname characteristic
program label
    _label `0'
end
set obs 6
generate byte g = _n > 3
generate int v = _n
label define yesno 0 "no" 1 "yes a long label text"
label values g yesno
list
list, nolabel
list, string(4)
bysort g: list v
by g: list v, absolute
char v[varname] "Value of v"
list v in 1/2, subvarname
