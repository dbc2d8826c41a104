* a program declared sortpreserve leaves the order of the observations and
* the recorded sort order as they were; dropping a sort variable loses that
set obs 6
generate x = 7 - _n
generate y = _n
sort x
program define shuffle, sortpreserve
    display "`_sortindex'"
    sort y
    list x y, noobs
end
shuffle
list x y, noobs
display "`: sortedby'"
program define inner, sortpreserve
    sort y
end
program define outer, sortpreserve
    sort y
    inner
    display x[1] " `: sortedby'"
end
outer
display x[1] " `: sortedby'"
program define dropper, sortpreserve
    sort y
    drop x
end
dropper
list, noobs
display "`: sortedby'"
quietly _describe, varlist
display r(varlist)
