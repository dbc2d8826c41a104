* The dialog command: the object names it makes, the name rules, run,
* the estimation-dependent definitions and discard.
_dialog create regress
display "`.regress_dlg._dlg_rsrcname' `.regress_dlg._dlg_rsrcfname' `.regress_dlg._dlg_version'"
display "`.regress_dlg._dlg_btnok' `.regress_dlg._dlg_btncancel' `.regress_dlg._dlg_btnhelp'"
display "[`.regress_dlg._dlg_btnsubmit']"
display "`.regress_dlg.hlp1.uaction'"
display "`.regress_dlg.main.label' / `.regress_dlg.main.tabtitle' / `.regress_dlg.main._dlg_numcontrols'"
display "`.regress_dlg.main.ed_lvl.default' `.regress_dlg.main.ed_lvl.max' `.regress_dlg.main.ck_nc.altvalue'"
display "`.regress_dlg.main.sp_n.min' `.regress_dlg.main.sp_n.max' `.regress_dlg.main.sp_n.default'"
display "`.regress_dlg.s_off[1]' | `.regress_dlg.command[2]'"
* Another object name, given whole or as a base name.
_dialog create regress myreg
display "`.myreg._dlg_rsrcname'"
_dialog create regress, __NAME(alt)
display "`.alt_dlg._dlg_rsrcname' `.alt_dlg._dlg_rsrcfname'"
capture noisily _dialog create regress myreg, __NAME(alt)
display _rc
capture noisily _dialog create regress, __NAME(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)
display _rc
* The name rule.
capture noisily _dialog create reg.ress
display _rc
capture noisily _dialog create abcdefghijabcdefghijabcdefghijabc
display _rc
capture noisily _dialog frobnicate regress
display _rc
capture noisily _dialog create nosuchdialog
display _rc
* run: a further word, a dialog that is not loaded.
capture noisily _dialog run myreg extra
display _rc
capture noisily _dialog run nosuch_dlg
display _rc
* Shown on a host without windows, a dialog gets none and is forgotten.
_dialog run myreg
capture noisily _dialog run myreg
display _rc
* Definitions chosen by the last estimation.
capture noisily _dialog create predict
display _rc
program define fakeest, eclass
    ereturn local cmd `1'
    ereturn local predict tst_p
end
fakeest regress
_dialog create predict
display "`.tst_p_dlg._dlg_rsrcfname'"
fakeest eivreg
_dialog create predict
display "`.cnsreg_p_dlg._dlg_rsrcfname'"
* discard: only dialogs on the screen are closed; the table is emptied.
capture noisily _dialog discard regress_dlg
display _rc
capture noisily set maxdb 20
display _rc
_dialog discard
set maxdb 20
display c(maxdb)
display "`.regress_dlg._dlg_rsrcname'"
* show loads and shows: a dialog name of its own is not accepted there.
capture noisily _dialog show regress myreg
display _rc
_dialog show regress
display "[`.regress_dlg._dlg_rsrcname']"
