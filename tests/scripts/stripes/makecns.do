* Constraint matrices after posted results: the automatic row of an
* omitted coefficient, constraint numbers, a caller's matrix, and the
* listing of the rows.
set obs 10
generate x1 = mod(_n, 3)
generate x2 = _n^2
matrix b = (1, 0, 3)
matrix colnames b = x1 o.x2 _cons
ereturn post b
_makecns
return list
matrix C0 = e(Cns)
version 10: matrix list C0
display e(k_autoCns)
capture noisily _makecns, nullok
display _rc
* Constraint 3 is not defined: it is passed over and still reported.
constraint 1 x1 = 2
_makecns 1 3
return list
matrix C1 = e(Cns)
version 10: matrix list C1
_makecns 1-3
display "`r(clist)'"
foreach list in "3-1" "0-2" "2001" {
    capture noisily _makecns `list'
    display _rc
}
* A matrix replaces e(Cns) whole; r(k_autoCns) keeps the automatic count.
matrix C = (1, 0, 0, 5)
_makecns C
return list
matrix C2 = e(Cns)
version 10: matrix list C2
capture noisily _makecns C 1
display _rc
* A matrix that fails to apply is not reported as used, with or without
* the note.
matrix D = (1, 0, 5)
_makecns D
return list
_makecns D, nocnsnotes
return list
* A constraint that fails to apply is dropped from r(clist).
constraint 2 nosuch = 1
_makecns 1 2
display "`r(clist)'"
_makecns 2, nocnsnotes
display "[`r(clist)']"
* The listing: automatic rows only with fullcnsreport.
_makecns 1
_makecns, r
return list
_makecns, r fullcnsr
display r(k)
_makecns, displaycns
ereturn clear
_makecns, r nullok
return list
capture noisily _makecns
display _rc
