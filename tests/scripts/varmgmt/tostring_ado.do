* tostring: numbers to their texts without loss; a variable whose texts
* would not read back is left as it is, with a note, unless force. The
* data editor submits "tostring %s, replace" for an all-missing variable.
set obs 3
generate byte b = _n
replace b = .a in 3
generate long l = 2147483620 - _n
generate float f = _n / 10
generate double d = _n / 3
generate double e = 1e300 * _n
generate str2 s = "s"
generate m = .
label variable b `"the "b" one"'
char b[note1] kept
char b[note0] 1
sort l
tostring b l, replace
_describe
list
char list
display `"`: variable label b'"' " `: sortedby'"
tostring f d e, generate(fs ds es)
list f fs d ds e es
tostring f, generate(f2) format(%4.1f)
tostring d, generate(d2) format(%9.2f)
tostring d, generate(d3) format(%9.2f) force
list d d3
tostring s, replace
tostring m, replace
replace m = "" if m == "."
replace m = "word" in 2
list m
_describe
_datasignature
* Refusals.
tostring f
tostring f, replace generate(g)
tostring f d, generate(g)
tostring f d, generate(g g)
tostring f, generate(fs)
tostring f, generate(g) format(%9s)
tostring nosuch, replace
tostring f, replace bogus
