* Variable labels, value-label attachments and the dataset label
set obs 2
generate x = _n
generate y = 10
generate str5 s = "abc"
_label variable x "The first variable"
local v : variable label x
display "[`v']"
_label variable x
local v : variable label x
display "[`v']"
_label var y "Why"
_label variable
_label variable nosuch "label"
_label variable y "two" words
_label variable y "This label is long enough that it goes well past the eighty characters allowed by far"
local v : variable label y
display "[`v']"
* attaching sets, with and without widening the display format
_label define sizes 1 "small" 2 "a rather long label"
_label values x sizes, nofix
local f : format x
local l : value label x
display "`l' `f'"
_label values x sizes
local f : format x
display "`f'"
_label values y notyet
local l : value label y
display "`l'"
_label define notyet 10 "the label of ten is longer still", nofix
local f : format y
display "`f'"
_label define notyet 11 "eleven", add
local f : format y
display "`f'"
_label values x sizes, fix extra
_label values x sizes, bogus
_label values x sizes junk
_label values x 1bad
_label values s sizes
_label values
_label values x
local l : value label x
display "[`l']"
* the dataset label
_label data "Survey of 2026"
local d : data label
display "[`d']"
_label data "This dataset label is long enough that it goes well past the eighty characters by far"
local d : data label
display "[`d']"
_label data "one" "two"
_label data
local d : data label
display "[`d']"
