* which, unabcmd and type.
local dir : environment KORVA_TEST_PLUGIN_DIR
global S_ADO `"$S_ADO;`dir'"'
* A built-in by its abbreviation; with all the ado-path is searched too.
which su
which su, all
* An ado-file and its version lines, by name and with its extension.
which myc
which myc.ado
* Files of other kinds along the ado-path.
which myc.hlp
which leapseconds.maint, usesysdir
which q3.plugin
capture noisily which nothere
display _rc
capture noisily which nothere.hlp
display _rc
capture noisily which myc.xyz
display _rc
capture noisily which "a b"
display _rc
capture noisily which su, bad
display _rc
* unabcmd leaves the full name in r(cmd).
unabcmd su
display r(cmd)
unabcmd reg
display r(cmd)
unabcmd olog
display r(cmd)
unabcmd oprob
display r(cmd)
unabcmd myc
display r(cmd)
unabcmd .
display r(cmd)
capture noisily unabcmd a b
display _rc
capture noisily unabcmd a-b
display _rc
capture noisily unabcmd zzz
display _rc
capture noisily unabcmd
display _rc
* type: tabs, control bytes, long lines and every kind of line end.
type notes.txt
type notes.txt, showtabs
type notes.txt, starbang
type notes.txt, lines(3)
type notes.txt, lines(0)
cat notes.txt, asis lines(2)
capture noisily type notes.txt, asis kmcl
display _rc
capture noisily type notes.txt, kmcl starbang
display _rc
capture noisily type notes.txt, lines(x)
display _rc
capture noisily type nothere.txt
display _rc
type page.kmcl
type myc.hlp
quietly type page.kmcl
