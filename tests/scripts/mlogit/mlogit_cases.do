* _mlogit's base outcome, equation names, versions, sizes, by-groups and
* replays.
quietly run mlogit_fixture.values
include mlogit_fixture.inc
* Value labels name the equations and the base outcome.
_label define lev 1 low 2 mid 3 high
_label values y lev
_mlogit y x1 x2, nolog
display `"`e(eqnames)'"'
display reldif([high]_b[x1], el(ref_b, 1, 4)) < 1e-7, [high]_b[x1] == [3]_b[x1], [low]_b[_cons] == [1]_b[_cons]
* Programs read e(b) as one row holding every equation.
foreach f in rowsof colsof colfullnames colvarlist collfnames rownames {
    local t : `f' e(b)
    display "`f': `t'"
}
local t : colnumb e(b) high:x1
display "colnumb: `t'"
_ms_element_info, element(1) matrix(e(b)) equation(high)
display "`r(term)' " (r(b) == [high]_b[x1]) " " (r(se) == [high]_se[x1])
* A value that cannot carry a label is named by its value.
replace y = 2.5 in 1/3
_mlogit y x1 x2, nolog baseoutcome(1) notable
display `"`e(eqnames)'"'
_mlogit
_label values y
include mlogit_fixture.inc
* The base outcome: equal largest counts take the smaller value.
replace y = 1 in 2/11
tabulate y
quietly _mlogit y x1 x2
display e(baseout), e(ibaseout)
capture noisily _mlogit y x1 x2, baseoutcome(7)
display _rc
capture noisily _mlogit y x1 x2, basecategory(1)
display _rc
* Under version 9 basecategory() is read, and e() has the old names too.
version 9: quietly _mlogit y x1 x2, basecategory(3)
display e(basecat), e(ibasecat), e(k_cat), e(baseout), e(k_out)
matrix list e(cat)
include mlogit_fixture.inc
* A label cut to 32 bytes under version 10 ends on a whole character: the
* 33 bytes below end in a two-byte character.
_label define cut 3 "abcdefghijklmnopqrstuvwxyz12345é"
_label values y cut
version 10: quietly _mlogit y x1 x2
display `"`e(eqnames)'"'
display ustrlen("`: word 2 of `e(eqnames)''"), strlen("`: word 2 of `e(eqnames)''")
quietly _mlogit y x1 x2
display `"`e(eqnames)'"'
_label values y
* Two outcomes: the logit of the non-base outcome.
preserve
keep if y != 3
generate byte one = y == 1
quietly _logit one x1 x2
tempname bl Vl bm Vm
matrix `bl' = e(b)
matrix `Vl' = e(V)
quietly _mlogit y x1 x2
matrix `bm' = e(b)
matrix `Vm' = e(V)
display mreldif(`bl', `bm') < 1e-9, mreldif(`Vl', `Vm') < 1e-9, mreldif(`bm', ref_two_b) < 1e-7
restore
* Replays: after another estimator, without a table, with rrr, quietly.
generate byte one = y == 1
quietly _logit one x1 x2
capture noisily _mlogit
display _rc
_mlogit y x1 x2, notable
_mlogit, rrr
quietly _mlogit
display _result(1), _result(2)
capture noisily _mlogit, robust
display _rc
* Sizes: one outcome value, too few observations, a 51st value, 50 values.
capture noisily _mlogit y x1 x2 if y == 2
display _rc
capture noisily _mlogit y x1 x2 in 1
display _rc
preserve
drop _all
set obs 102
generate y = mod(_n, 51)
generate x = mod(_n*7, 11)
capture noisily _mlogit y x
display _rc
quietly replace y = mod(_n, 50)
quietly _mlogit y, iterate(2)
tempname b50
matrix `b50' = e(b)
display e(k_out), colsof(`b50')
* K = matsize: 49 equations of two parameters.
set matsize 98
capture noisily _mlogit y x
display _rc
set matsize 400
restore
* By-groups: a group with too few observations is skipped; score() is not
* allowed.
generate byte grp = cond(_n == 1, 1, 2)
sort grp
capture noisily by grp: _mlogit y x1 x2, nolog notable
display _rc, e(N)
capture noisily by grp: _mlogit y x1 x2, score(s*)
display _rc
capture noisily by grp: _mlogit
display _rc
* Options at their shortest: one letter less is not an option of the
* command (robust and rrr share their first letter, so both take two).
foreach o in r ro rr notabl notable tabl table col s(t*) sc(t*) {
    capture drop t1 t2
    capture quietly _mlogit y x1 x2, `o'
    display "`o': " _rc " `e(vcetype)'"
}
