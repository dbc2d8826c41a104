* Label languages: create, switch, copy, rename and delete
set obs 1
generate x = 1
generate y = 2
_label variable x "height"
_label define yesno 1 "yes"
_label values x yesno
_label data "Survey"
_label language
display r(k) " " r(language) " " r(languages)
char list _dta[]
_label language fr, new
local v : variable label x
local l : value label x
local d : data label
display "[`v'] [`l'] [`d']"
_label variable x "taille"
_label define ouinon 1 "oui"
_label values x ouinon
_label data "Enquete"
_label language
display r(k) " " r(language) " " r(languages)
_label language default
local v : variable label x
local l : value label x
local d : data label
display "[`v'] [`l'] [`d']"
char list x[]
_label language fr
local v : variable label x
local l : value label x
local d : data label
display "[`v'] [`l'] [`d']"
_label language default
_label language xx
_label language de, new copy
local v : variable label x
local l : value label x
display "[`v'] [`l']"
char list x[]
_label language fr, new
_label language fr, rename
_label language deutsch, rename
_label language
* errors of the options and names
_label language fr, delete new
_label language fr, new rename
_label language fr, copy
_label language fr, bogus
_label language 1bad
_label language abcdefghijklmnopqrstuvwxyz
_label language xx, delete
* deleting the current language makes another current
_label language deutsch, delete
local v : variable label x
display "[`v']"
_label language fr, delete
_label language default, delete
_label language
display r(k) " " r(language) " " r(languages)
