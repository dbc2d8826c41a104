* In batch mode the programmed dialogs and the file boxes show nothing:
* each request is ignored with a note and succeeds, and a macro given to
* window fopen keeps its value.
wdctl static txt 10 10 100 10
display _rc
window control button "OK" 10 30 40 14 okcmd default
display _rc
wdlg "Never shown" . . 120 60
display _rc
window dialog "Never shown" . . 120 60
display _rc
wdupdate
display _rc
wdlg update
display _rc
window dialog update
display _rc
global chosen "kept.do"
window fopen chosen "Open a do-file" "Do-files|*.do"
display _rc " [$chosen]"
window fsave chosen "Save" "Data|*.dta" "dta"
display _rc " [$chosen]"
* Nothing was listed: outside batch mode the list would hold the controls.
display "done"
