* Matching forms of _merge: key groups one to one, many to one, one to
* many and many to many, records that match nothing on either side, and
* matching by position. Each case builds a master (a = 1, 2, ...) and a
* using file (b = 7, 8, ...) from two key lists and shows the result.
program define mcase
    args mkeys ukeys opts
    drop _all
    local n : word count `ukeys'
    quietly set obs `n'
    gen long id = .
    gen b = 6 + _n
    forvalues i = 1/`n' {
        quietly replace id = `: word `i' of `ukeys'' in `i'
    }
    sort id
    quietly save u, replace
    drop _all
    local n : word count `mkeys'
    quietly set obs `n'
    gen long id = .
    gen a = _n
    forvalues i = 1/`n' {
        quietly replace id = `: word `i' of `mkeys'' in `i'
    }
    sort id
    display "master `mkeys' using `ukeys' `opts'"
    capture noisily _merge id using u, tabulate(t) `opts'
    if _rc == 0 {
        local line
        forvalues i = 1/`=_N' {
            local v = string(id[`i']) + "/" + string(a[`i']) + "/" + string(b[`i']) + "/" + string(_merge[`i'])
            local line `line' `v'
        }
        display "  id/a/b/_merge:`line'"
        display "  counts `t'"
    }
    else {
        display "  rc " _rc ", variables " c(k) ", observations " _N
    }
end
mcase "1 2 3" "1 2 3"
mcase "1 2" "0 3"
mcase "1 1 2" "1 2" uniqusing
mcase "1 2" "1 1 1"
mcase "1" "1 1 1"
mcase "1 1 1" "1 1"
mcase "1 1" "1 1 1"
mcase "1 1 2" "1 2" uniqmaster
mcase "1 2" "1 1" uniqusing
mcase "1 2 4" "0 2 3 5"
mcase "1 2 4" "0 2 3 5" nokeep
version 15: mcase "1 2 4" "0 2 3 5" nokeep
mcase "1 1" "1 2" "msginit"
mcase "1 1" "1 2" "msginit nowarn"
mcase ". .a 1" ". .a .b"
* After the merge the data are no longer marked as sorted.
mcase "1 2" "1 2"
local s : sortedby
display "sorted by [`s']"
* A second merge stops at the match variable; its own name is taken too.
capture noisily _merge id using u
display _rc " " c(k) " " _N
sort id
capture noisily _merge id using u, _merge(a)
display _rc " " c(k)
drop _merge
_merge id using u, _merge(mine)
display c(k) " " mine[1]
* By position: observation i with record i, the surplus gets 1 or 2.
drop _all
quietly set obs 2
gen x = _n
_merge using u, tabulate(t)
display "`t'"
list
drop _all
quietly set obs 3
gen x = _n
_merge using u, tabulate(t)
display "`t'"
