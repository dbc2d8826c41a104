* The defaults the controls of a loaded dialog get, and the member programs
* of every control that change a default, the option word and the tooltip.
global dlgtext "from a global"
_dialog create defs
display "spinner `.defs_dlg.main.sp.value' `.defs_dlg.main.sp.defaultval'"
display "check box `.defs_dlg.main.ck.value'"
display "edit `.defs_dlg.main.ed.value' / `.defs_dlg.main.ed2.value'"
display "colour `.defs_dlg.main.col.value'"
.defs_dlg.main.sp.setdefault 5
.defs_dlg.main.ed.setDefault literal abc
display "defaults `.defs_dlg.main.sp.defaultval' `.defs_dlg.main.ed.defaultval'; values `.defs_dlg.main.sp.value' `.defs_dlg.main.ed.value'"
capture noisily .defs_dlg.main.sp.setdefault "5"
display _rc
.defs_dlg.main.ed.setoption nolog
.defs_dlg.main.ed.settooltip global dlgtext
display "`.defs_dlg.main.ed.altvalue' / `.defs_dlg.main.ed.tooltip'"
* A text has no option word; the note shows under set debug only.
capture noisily .defs_dlg.main.tx.setoption x
display _rc
set debug on
capture noisily .defs_dlg.main.tx.setoption x
capture noisily .defs_dlg.main.ed.withvalue main.tx.setlabel @
set debug off
display _rc
