* snapshot: numbered copies of the data for the rest of the session.
set obs 3
gen id = _n
save p, replace
global fn "$S_FN"
global fd "$S_FNDATE"
snapshot save
display r(snapshot)
replace id = 10 * id
display c(changed)
snapshot save, label("ten times {bf:x}")
display r(snapshot) " " c(changed) " " ("$S_FN" == "$fn")
drop in 1
snapshot save, label(one)
snapshot list
snapshot list 3 1
* Restoring brings the data, S_FN, S_FNDATE and the changed indicator of
* the moment the snapshot was taken.
drop _all
snapshot restore 1
list
display c(changed) " " ("$S_FN" == "$fn") " " ("$S_FNDATE" == "$fd")
snapshot use 2
display id[1] " " c(changed)
* Labels: replaced, cut to 320 bytes with a note, shown as typed.
local long = 400 * "y"
snapshot label 1 "`long'"
snapshot label 2 "a {res:new} label"
snapshot list 2
capture noisily snapshot save, label("`long'")
display _rc
capture noisily snapshot save, label(two words)
display _rc
* Numbers: integers, existing snapshots, found before anything happens.
foreach bad in "label x y" "restore 1.5" "restore 4" "use 0" "label 1 a b" "list 2 9" "erase 3 9" "erase" "list 2 _all" "erase _all 1" "bogus" "" {
    capture noisily snapshot `bad'
    display "`bad': " _rc
}
* Erasing the last numbers gives them back; others leave a gap.
snapshot erase 2
snapshot list
snapshot save
display r(snapshot)
snapshot erase 4 3
snapshot save
display r(snapshot)
capture noisily snapshot restore 2
display _rc " " ("$S_FN" == "$fn") " " ("$S_FNDATE" == "$fd")
snapshot erase _all
snapshot list
snapshot save
display r(snapshot)
* A word ends only at a blank: a sign belongs to its number, a hyphen, an
* equals sign or a comma to the label.
snapshot label +1 before-merge
snapshot list
snapshot label 1 x=y,z
snapshot list
foreach n in -1 +2 {
    capture noisily snapshot restore `n'
    display "`n': " _rc
}
