* Option texts longer than the longest token are taken whole when their
* field holds them: a one-word __MESSAGE of 5,399 bytes, and FILE filters
* of 5,292 and 5,400 bytes written as one word or in quotes.
local f = 5292*"f"
local g = 5400*"g"
tempname fh
file open `fh' using lt.dlg, write replace
file write `fh' "VERSION 14" _n "POSITION . . 200 100" _n "DIALOG main" _n "BEGIN" _n
file write `fh' "FILE f1 10 10 100 ., filter(`f')" _n
file write `fh' `"FILE f2 10 30 100 ., filter("`g'")"' _n
file write `fh' "END" _n
file close `fh'
_dialog create lt
display strlen("`.lt_dlg.main.f1.filter'") " " strpos("`.lt_dlg.main.f1.filter'", " ")
display strlen("`.lt_dlg.main.f2.filter'") " " strpos("`.lt_dlg.main.f2.filter'", " ")
local w = 5399*"m"
_dialog create lt, __MESSAGE(`w')
display strlen("`.lt_dlg.__MESSAGE.value'") " " strpos("`.lt_dlg.__MESSAGE.value'", " ")
* One byte more than the field holds is refused, whole.
capture noisily _dialog create lt, __MESSAGE(`w'm)
display _rc
display strlen("`.lt_dlg.__MESSAGE.value'")
