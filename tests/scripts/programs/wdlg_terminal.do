* Programmed dialogs on the terminal: the control list and its refusals,
* the dialog's arguments, and a dialog that nobody can answer, which closes
* at once (r(x) and r(y) hold its place).
capture noisily wdctl
display _rc
capture noisily wdctl slider x 1 2 3 4
display _rc
capture noisily wdctl static txt 1 2 three 4
display _rc
capture noisily wdctl static txt 1 2 3
display _rc
capture noisily wdctl static 2bad 1 2 3 4
display _rc
capture noisily wdctl static txt 1 2 3 4 center left
display _rc
capture noisily wdctl check "Tick" 1 2 3 4 tick up
display _rc
capture noisily wdctl edit 1 2 3 4 name maxlen
display _rc
capture noisily wdctl scombo lst 1 2 3 4 val parse(;
display _rc
* A second default, help or escape button.
wdctl button "OK" 1 2 3 4 okcmd default
wdctl button "Cancel" 1 2 3 4 cancmd escape
capture noisily wdctl button "Other" 1 2 3 4 other escape
display _rc
* The 301st control.
wdctl clear
forvalues i = 1/300 {
    quietly wdctl static s`i' 1 1 10 10
}
capture noisily wdctl static s301 1 1 10 10
display _rc
capture noisily wdctl clear extra
display _rc
wdctl clear
capture noisily wdctl static s301 1 1 10 10
display _rc
* The dialog's arguments.
capture noisily wdlg
display _rc
capture noisily wdlg "Title" . . 100
display _rc
capture noisily wdlg "Title" left . 100 50
display _rc
capture noisily wdlg "Title" 1 2 3 4 5
display _rc
capture noisily wdupdate
display _rc
capture noisily window dialog update
display _rc
* Nobody can answer it: it closes at once and empties the list. A later
* "." takes the last dialog's place; a title may be written without quotes.
capture noisily wdlg "Title" 15 -3 100 50
display _rc " " r(x) " " r(y)
capture noisily wdlg NoQuotes . . 10 10
display _rc " " r(x) " " r(y)
* Without a box to show, window fopen is cancelled: the macro goes, 601.
global chosen "old.do"
capture noisily window fopen chosen "Open" "Do-files|*.do|All files|*.*" "do"
display _rc " [$chosen]"
capture noisily window fopen
display _rc
capture noisily window fopen 1x "Open" "All|*.*"
display _rc
capture noisily window fsave chosen "Save"
display _rc
capture noisily window fsave chosen "Save" "All|*.*" "dta" more
display _rc
