* Macro functions over variables: storage type, display format, variable
* label and value label, with abbreviations and their errors.
set obs 2
generate double price = 1.5
generate byte flag = 1
generate str12 make = "ok"
generate strL notes = "long"
format price %9.2f
format make %-12s
_label variable price "Price in dollars"
_label define yesno 0 "no" 1 "yes"
_label values flag yesno
foreach v of varlist * {
    display "`v': `: type `v''|`: format `v''|`: variable label `v''|`: value label `v''|"
}
display "`: type pri'|`: format fl'|`: variable label pr'|`: value label fla'|"
local t : type nosuch
local f : format nosuch
local l : variable label nosuch
local k : value label nosuch
local t : type p*
local l : variable label
