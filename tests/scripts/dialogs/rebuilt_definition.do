* A loaded dialog loaded again: from the same definition its controls keep
* their values; from a definition changed since, the pages, controls and
* bar buttons that the definition no longer has are gone.
tempname fh
file open `fh' using rd.dlg, write replace
file write `fh' "VERSION 14" _n "POSITION . . 200 100" _n "OK ok1" _n "SUBMIT sb1" _n "CANCEL cn1" _n
file write `fh' "DIALOG main" _n "BEGIN" _n "EDIT ed 10 10 100 ., label(Name)" _n
file write `fh' "TEXT tx 10 30 100 ., label(Note)" _n "END" _n
file close `fh'
_dialog create rd, __MESSAGE(hello)
.rd_dlg.main.ed.value = "typed"
_dialog create rd
display "[`.rd_dlg.main.ed.value'] [`.rd_dlg._dlg_btnsubmit'] `.rd_dlg.main._dlg_numcontrols'"
* The SUBMIT button and the text go, a page is added; the message stays.
file open `fh' using rd.dlg, write replace
file write `fh' "VERSION 14" _n "POSITION . . 200 100" _n "OK ok1" _n "CANCEL cn1" _n
file write `fh' "DIALOG main" _n "BEGIN" _n "EDIT ed 10 10 100 ., label(Name)" _n "END" _n
file write `fh' "DIALOG more" _n "BEGIN" _n "CHECKBOX ck 10 10 100 ., label(More)" _n "END" _n
file close `fh'
_dialog create rd
display "[`.rd_dlg._dlg_btnsubmit'] [`.rd_dlg.sb1.label'] [`.rd_dlg.main.tx.label']"
display "`.rd_dlg.main._dlg_numcontrols' `.rd_dlg.more._dlg_numcontrols'"
display "[`.rd_dlg.__MESSAGE.value'] [`.rd_dlg.__MESSAGE._parent'] `.rd_dlg._dlg_btnok' `.rd_dlg._dlg_btncancel'"
class nameof rd_dlg.main dynamicmv[6]
display "[`r(name)']"
class nameof rd_dlg.main dynamicmv[7]
display "[`r(name)']"
