* The index variables that by and sortpreserve make for a program (its
* locals _byindex and _sortindex) never reach a varlist the program parses:
* not by default, not through _all or a wildcard, not in a varlist option,
* and not in a factor-variable list.
set obs 4
generate a = _n
generate b = mod(_n, 2)
generate str3 s = "x"
program define byp, byable(recall)
    syntax [varlist] [, V(varlist) W(varlist fv)]
    display "index: `: word count `_byindex''"
    display "varlist=[`varlist'] v=[`v'] w=[`w']"
end
program define spp, sortpreserve
    syntax [varlist(fv)] [, V(varlist)]
    display "index: `: word count `_sortindex''"
    display "varlist=[`varlist'] v=[`v']"
end
sort b
by b: byp, v(_all) w(i.b *)
byp a*, v(*)
spp
spp _all, v(*)
spp i.b *
spp a-s, v(a-s)
