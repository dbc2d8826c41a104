* A saved dataset keeps the value-label sets that only a parked language uses
set obs 1
generate x = 1
_label define yesno 1 "yes"
_label values x yesno
_label variable x "answer"
_label language fr, new
_label define ouinon 1 "oui"
_label values x ouinon
_label variable x "reponse"
_label define unused 1 "nobody"
_label language default
save parked
use parked
_label dir
_label language
local v : variable label x
local l : value label x
display "[`v'] [`l']"
_label language fr
local v : variable label x
local l : value label x
display "[`v'] [`l']"
