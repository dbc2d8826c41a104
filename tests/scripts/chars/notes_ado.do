* notes over the characteristics note0 (the count) and note1, note2, ...:
* the lines the Properties pane and the notes dialog submit, the forms a
* user types, listing, and the refusals.
set obs 2
generate price = _n
generate str3 name = "a"
notes price : checked against the "source" file
notes price: cost in $ and a colon: here
notes pri : third, by an abbreviation
notes price : checked TS, not TSA
notes name : it's 5" long, 50% off
notes _dta : from the 2024 survey
notes _dta: {bf:not markup} and `"compound"'
notes
char list
notes replace price in 2: cost in \$US
notes price
notes drop price in 1
notes price
char list price[]
notes renumber price
char list price[]
notes name : one
notes name : two
notes name : three
notes name : four
notes drop name in 2/3
char list name[]
notes drop name in 3/9
char list name[]
notes drop _dta name
notes
char list
notes _dta : kept
notes replace _dta in 1: kept, "changed"
notes _dta
_describe
_datasignature
* Refusals.
notes price :
notes : text
notes price name : text
notes nosuch : text
notes replace price in 9: text
notes replace price 1: text
notes replace price in x: text
notes drop price in 0
notes drop price in 3/2
notes drop price name in 1
notes drop
notes renumber
notes renumber price name
notes replace price in 1
notes list
notes nosuch
