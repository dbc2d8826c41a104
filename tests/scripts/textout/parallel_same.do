* Lines formatted on several threads are the lines of one thread, in order.
set obs 120000
gen long id = _n
gen double x = sqrt(_n) / 7
gen float f = _n / 3
gen str12 s = "v" + string(mod(_n, 977))
replace s = "a,b" if mod(_n, 1000) == 0
gen day = 20000 + _n
format day %td
_label define yn 1 "yes"
gen byte y = mod(_n, 3)
_label values y yn
foreach p in 1 4 {
    quietly set processors `=min(`p', c(processors_max))'
    outsheet using sheet`p'
    _export_delimited using export`p' if mod(_n, 7) != 3
    outfile using free`p'
}
foreach f in sheet export free {
    local ext = cond("`f'" == "sheet", "out", cond("`f'" == "export", "csv", "raw"))
    quietly checksum `f'1.`ext'
    local one = r(checksum)
    local len = r(filelen)
    quietly checksum `f'4.`ext'
    display "`f': " cond(`one' == r(checksum) & `len' == r(filelen), "same", "different") " (" `len' " bytes)"
}
