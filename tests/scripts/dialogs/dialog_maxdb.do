* maxdb bounds the dialogs kept in memory: the oldest loaded dialog goes
* first, and the limit cannot change while dialogs are loaded.
display c(maxdb)
set maxdb 5
forvalues i = 1/5 {
    _dialog create small, __NAME(d`i')
}
.d1_dlg.main.ed.value = "kept"
display "[`.d1_dlg.main.ed.value'] [`.d5_dlg._dlg_rsrcname']"
* A sixth dialog pushes the oldest out, and its object goes with it.
_dialog create small, __NAME(d6)
display "[`.d1_dlg._dlg_rsrcname'] [`.d2_dlg._dlg_rsrcname'] [`.d6_dlg._dlg_rsrcname']"
* Loading a loaded dialog again keeps its controls' values and its place:
* it is still the oldest, and the next new dialog pushes it out.
.d2_dlg.main.ed.value = "typed"
_dialog create small, __NAME(d2)
display "[`.d2_dlg.main.ed.value']"
_dialog create small, __NAME(d7)
display "[`.d2_dlg._dlg_rsrcname'] [`.d3_dlg._dlg_rsrcname'] [`.d7_dlg._dlg_rsrcname']"
capture noisily set maxdb 10
display _rc
display c(maxdb)
_dialog discard
set maxdb 8
display c(maxdb)
capture noisily set maxdb 3
display _rc
set maxdb 50
