* label save writes do-files that define the sets again
program define label
    _label `0'
end
_label define yn 0 "no" 1 "yes" .a "not asked"
_label define q 1 `"the "best" one"' 2 "cost: 5 {units}" -7 "minus"
_label define empty 1 "x"
_label define empty 1 "", modify
_label save yn q using labs
_label save yn using labs
_label save yn using labs, replace
_label save nosuch using other
_label save yn
_label save yn using other, bogus
_label save using all
_label list
_label drop _all
_label dir
run all
_label list
_label drop _all
run labs
_label list
