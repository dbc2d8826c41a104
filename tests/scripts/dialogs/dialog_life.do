* A dialog's life on a host without windows: the start-up runs the
* PREINIT actions, dialog first, then the pages in order, and stops at the
* window, which cannot be made; the dialog is forgotten.
_dialog show life
capture noisily display "[`.life_dlg._dlg_rsrcname']"
* The dialog members on a dialog that is not on the screen.
_dialog create life
capture noisily .life_dlg.Ok
display _rc
capture noisily .life_dlg.GetSubmit
display _rc
capture noisily .life_dlg.Execute "program command"
display _rc
capture noisily .life_dlg.create string lower
display _rc
.life_dlg.create LIST l
.life_dlg.create LIST l
capture noisily .life_dlg.create LIST
display _rc
.life_dlg.settitle "A new title"
display "`.life_dlg.main.label'"
.life_dlg.setscale_hadj 1.25
.life_dlg.setscale_hadj wide
display "`.life_dlg.scale_adj_x'"
* Child dialogs: named after the family's base, counted on it; a
* designation opens the same child again.
.life_dlg.create CHILD kid
.life_dlg.create CHILD kid AS second, nomodal allowsubmit
.life_dlg.create CHILD kid
display "`.life_dlg.kid._dlg_rsrcname' `.life_dlg.second._dlg_rsrcname' `.life_dlg._dlg_childCount.value'"
.life_dlg.create STRING s
capture noisily .life_dlg.create CHILD kid AS s
display _rc
capture noisily .life_dlg.create CHILD kid AS
display _rc
capture noisily .life_dlg.create CHILD kid WITH x
display _rc
capture noisily .life_dlg.create CHILD kid, sideways
display _rc
* The children were forgotten with their windows: their records' members
* find no child and say so only under set debug.
capture noisily .life_dlg.kid.setExitAction x
display _rc
* The parent linkage: a call is needed, whatever set debug says.
.link = .d_parent.new
.link._dlg_rsrcname = "life_dlg"
capture noisily .link.callthru
display _rc
.link._dlg_rsrcname = "nosuch_dlg"
capture noisily .link.callthru
display _rc
set debug on
capture noisily .link.callthru
display _rc
set debug off
* The variable-list builders ship as definitions.
foreach b in _vl_ts_internal _vn_ts_internal _vl_fv_internal _vl_fvanova_internal _vl_fvts_internal {
	_dialog create `b'
	display "`b': `.`b'_dlg.main.label'"
}
