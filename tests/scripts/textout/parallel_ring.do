* Writings with more pieces of lines than the threads hold at once, so that
* every slot is filled again: the files of 2 and 3 processors are those of 1.
set obs 150000
gen long id = _n
gen double x = (_n - 70000) / 9
gen float f = sqrt(_n)
gen str9 s = "w" + string(mod(_n, 311))
replace s = `"q"x"'  if mod(_n, 997) == 0
_label define odd 1 "one" 3 "three"
gen byte y = mod(_n, 4)
_label values y odd
foreach p in 1 2 3 {
    quietly set processors `=min(`p', c(processors_max))'
    outsheet using sheet`p', comma
    outsheet id y s using few`p' if mod(_n, 9000) == 1, nolabel
    _export_delimited using export`p' in 5001/149000 if mod(_n, 5) != 2
    _export_delimited x s using sparse`p' if id > 140000 | id < 20
}
foreach f in sheet few export sparse {
    local ext = cond("`f'" == "sheet" | "`f'" == "few", "out", "csv")
    quietly checksum `f'1.`ext'
    local one = r(checksum)
    local len = r(filelen)
    foreach p in 2 3 {
        quietly checksum `f'`p'.`ext'
        display "`f' `p': " cond(`one' == r(checksum) & `len' == r(filelen), "same", "different") " (" `len' " bytes)"
    }
}
