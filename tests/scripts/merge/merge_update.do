* update and replace: missing master values take the using values (code 4),
* non-missing conflicts give code 5 and change only with replace.
program define ucase
    args type mval uval opts
    drop _all
    quietly set obs 1
    gen long id = 1
    local string = substr("`type'", 1, 3) == "str"
    if `string' {
        local uval = cond("`uval'" == "empty", "", "`uval'")
        local mval = cond("`mval'" == "empty", "", "`mval'")
        gen `type' v = "`uval'"
    }
    else {
        gen `type' v = `uval'
    }
    sort id
    quietly save u, replace
    if `string' {
        quietly replace v = "`mval'"
    }
    else {
        quietly replace v = `mval'
    }
    capture noisily _merge id using u, `opts'
    if _rc == 0 {
        if `string' {
            local shown = v[1]
        }
        else {
            local shown = string(v[1])
        }
        display "`type' master [`mval'] using [`uval'] `opts': v [`shown'] _merge " _merge[1]
    }
end
foreach o in update "update replace" "" {
    ucase double 3 5 "`o'"
    ucase double . 5 "`o'"
    ucase double .a . "`o'"
    ucase double 3 .b "`o'"
    ucase double .c .c "`o'"
    ucase long 2 2 "`o'"
    ucase str4 empty ab "`o'"
    ucase str4 ab empty "`o'"
    ucase str4 ab cd "`o'"
    ucase strL empty long "`o'"
    ucase strL ab cd "`o'"
    ucase strL ab ab "`o'"
}
* One conflict anywhere makes the observation code 5.
drop _all
quietly set obs 1
gen long id = 1
gen p = 1
gen q = 2
sort id
quietly save u, replace
replace p = .
replace q = 3
sort id
_merge id using u, update tabulate(t)
display p[1] " " q[1] " " _merge[1] " counts `t'"
* One to many under update: every new observation repeats the master
* observation as it was before the update.
drop _all
quietly set obs 3
gen long id = 1
gen v = 6 + _n
gen str3 s = "u" + string(_n)
sort id
quietly save u, replace
drop _all
quietly set obs 1
gen long id = 1
gen v = .
gen str3 s = ""
gen w = 5
sort id
_merge id using u, update replace
list
* replace needs update.
capture noisily _merge id using u, replace
display _rc
