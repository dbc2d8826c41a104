* notes_dlg names the variable whose notes dialog opens; without a main
* window nothing opens and a good name (or abbreviation) succeeds.
capture noisily notes_dlg price
display _rc
set obs 2
generate price = 10
generate weight = 2
capture noisily notes_dlg zz
display _rc
capture noisily notes_dlg price weight
display _rc
capture noisily notes_dlg wei
display _rc
notes_dlg price
