* label over _label: every subcommand passed through with its return code,
* in the forms the Properties pane and the Variables Manager build
* (labels with double quotes in compound quotes, "label values" with "."
* or nothing for no value label).
set obs 3
generate a = _n
generate double b = _n / 4
generate str5 s = "x" + string(_n)
label variable a "Age"
label variable a `"He said "hi" twice"'
display `"`: variable label a'"'
label variable b "Price ($)"
label variable b "Cost in \$US"
local l : variable label b
display `"`macval(l)'"'
label variable s `"`"quoted"' and $ alone"'
display `"`: variable label s'"'
label data "Survey of 2024"
label data `"The "best" data"'
display `"`: data label'"'
label define yn 0 "no" 1 "yes"
label define yn 2 "maybe", add
label define yn 2 "perhaps", modify
label define yn 3 `"say "what""', add
label values a yn
label values b yn
label list yn
label copy yn yn2
label dir
label values a .
display "[`: value label a']"
label values b
display "[`: value label b']"
label values a b yn2
display "[`: value label a'] [`: value label b']"
label values a-b .
display "[`: value label a'] [`: value label b']"
label values a b yn2, nofix
label val b
display "[`: value label a'] [`: value label b']"
label drop yn
label dir
label save yn2 using labs, replace
type labs.do
label language
label language second, new
label variable a "second label"
label language default
display `"`: variable label a'"'
_describe
char list
_datasignature
* Refusals, each with _label's message and code.
label bogus
label variable nosuch "x"
label define yn2 1 "again"
label values a nolabel
label drop nolabel
label
label values s yn2
label values a s yn2
label values nosuch yn2
display "[`: value label a'] [`: value label b']"
