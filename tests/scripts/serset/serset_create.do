* The omit rules: the default keeps the first of a run of all-missing
* observations; the others as their names say.
drop _all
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
sort t
char _dta[_TStvar] t
gen L_x = 10 * x
serset create L.x L_x x
display "`: serset varnames'"
serset use, clear
display "`r(varnames)'"
list
* Errors.
drop _all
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
* Strings longer than 244 bytes are cut, never inside a character.
drop _all
set obs 2
gen strL s = "a" * 300 in 1
replace s = "a" * 243 + "é" + "b" in 2
* With no numeric variable every observation counts as all missing.
serset create s
display r(N)
serset create s, omitnothing
display "`: serset type s'"
display length(strserset(1, 1)) " " length(strserset(1, 2))
* sort() keeps every observation once, in key order.
drop _all
input k v
2 1
1 2
2 3
1 4
end
serset create v k, sort(k)
serset use, clear
list, noobs
* createkavu: the Kavu globals hold no matrix of that name.
capture noisily serset createkavu a b, kavumatrix(M)
display _rc
serset
display r(id)
foreach c in "a b" "a b, kavumatrix()" "1a b, kavumatrix(M)" "a b, kavumatrix(M) omitanymiss omitallmiss" "a b, kavumatrix(1M)" {
    capture noisily serset createkavu `c'
    display "[`c'] " _rc
}
* createkavu from a Kavu global matrix: its rows become observations,
* under the omit rules of create.
kavu M = (1, 2 \ 3, . \ ., . \ ., . \ 5, 6)
serset createkavu a b, kavumatrix(M)
display r(N) " " r(k)
serset use, clear
list, noobs
serset createkavu a b, kavumatrix(M) omitanymiss
serset use, clear
list, noobs
capture noisily serset createkavu a b c, kavumatrix(M)
display _rc
kavu S = ("a", "b")
capture noisily serset createkavu a b, kavumatrix(S)
display _rc
