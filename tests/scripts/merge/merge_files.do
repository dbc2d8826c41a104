* Using files written by an independent writer (tests/ref/dta_writer.py):
* the same data in both byte orders, shared strL values, and a file cut
* short inside its data section.
program define show
    forvalues i = 1/`=_N' {
        local line = string(id[`i']) + " " + string(d[`i']) + " " + string(i[`i']) + " " + string(b[`i'])
        display "`line' [" s[`i'] "] [" t[`i'] "] " _merge[`i']
    }
end
foreach f in u_lsf u_msf {
    drop _all
    quietly set obs 3
    gen long id = _n + 1
    gen double d = 0
    sort id
    _merge id using `f', tabulate(c)
    display "`f': `c'"
    show
    _label list yn
    char list
    display "`: variable label t' / `: variable label d' / `: value label i'"
}
* One value owned by observation 1 and shared by observations 2 and 3 of
* the file arrives as one value with three references.
drop _all
quietly set obs 1
gen long id = 1
sort id
_merge id using u_shared
list
_s57 strL linkcnt note 3
display
_s57 strL linkcnt note 4
display
drop _all
_append using u_shared
_s57 strL linkcnt note 2
display
* A file cut short: the read fails with 612 and the master keeps its
* values, the cells update had already changed included.
drop _all
quietly set obs 4
gen long id = _n
gen double d = .
gen strL t = ""
gen str4 s = "m"
sort id
capture noisily _merge id using u_cut, update replace
display _rc " " c(k) " " _N
list
display strlen(t[1]) " " strlen(t[2])
drop _all
quietly set obs 1
gen x = 1
capture noisily _append using u_cut
display _rc " " c(k) " " _N
* A header that claims far more observations than the file holds is a
* corrupt file, found before any memory is taken for the claim.
capture noisily _append using u_bign
display _rc " " c(k) " " _N
