* rename, recast and order as the Properties pane and the Variables
* Manager build them ("rename %s %s", "recast %s %s" with the type and a
* list, order with its placements), with the dataset after each.
set obs 3
generate byte a = _n
generate double b = _n / 4
generate str5 s = "x" + string(_n)
generate long big = 100000 * _n
label variable a `"the "a" one"'
char a[note1] first
char a[note0] 1
rename a age
_describe
char list
rename age a
* Group forms and other shapes are refused; _rename's own errors come back.
rename a b c
rename (a b) (c d)
rename a* x*
rename a, upper
rename s 1x
rename s b
rename nosuch x
rename a
* recast: a list, strings, a type that would change values.
recast int a big
display "`: type a' `: type big'"
recast float b
display "`: type b'"
recast byte b
recast byte b big
display "`: type b' `: type big'"
recast byte b, force
display "`: type b'"
list
recast str3 s
recast str2 s
display "`: type s'"
recast str2 s, force
recast strL s
display "`: type s'"
recast str4 s
display "`: type s'"
recast long a
* A compacted list, as the panes build it with compactvarlist on.
recast double b-big
display "`: type b' `: type s' `: type big'"
recast long a-b
display "`: type a' `: type b'"
_describe
_datasignature
recast str5 a
recast double s
recast string a
recast str2046 s
recast
recast long nosuch
* order: to the front (the default), last, before(), after().
order s
quietly _describe, varlist
display r(varlist)
order s, last
quietly _describe, varlist
display r(varlist)
order big s, before(a)
quietly _describe, varlist
display r(varlist)
order a, after(s)
quietly _describe, varlist
display r(varlist)
order b a, first
quietly _describe, varlist
display r(varlist)
order s s big, after(b)
quietly _describe, varlist
display r(varlist)
order a, first last
order a, before(a)
order a, after(nosuch)
order a, bogus
order
order nosuch
_describe
char list
_datasignature
