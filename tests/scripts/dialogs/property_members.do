* The property objects of a dialog and the shared text members of its
* controls, as scripts of the dialog and do-files reach them.
_dialog create props
.props_dlg.create STRING s1
.props_dlg.create DOUBLE d1
.props_dlg.create SVECTOR v1
.props_dlg.s1.setvalue "1/3"
.props_dlg.s1.expandNumlist
display "[`.props_dlg.s1.value']"
* A property name taken by another kind of object: printed with debug off.
capture noisily .props_dlg.create STRING d1
display _rc
* Arithmetic: a zero divisor is refused, a missing value stays missing.
.props_dlg.d1.setvalue 10
capture noisily .props_dlg.d1.divide 0
display _rc " `.props_dlg.d1.value'"
.props_dlg.d1.setvalue .
.props_dlg.d1.divide 4
display "`.props_dlg.d1.value'"
.props_dlg.d1.setvalue 6
.props_dlg.d1.add .
display "`.props_dlg.d1.value'"
.props_dlg.d1.setvalue 6
.props_dlg.d1.multiply 7
display "`.props_dlg.d1.value'"
* Tokenizing into an array of the dialog.
.props_dlg.Declare array parts
.props_dlg.s1.setvalue `"a "b c" d"'
.props_dlg.s1.tokenize parts
display "`.props_dlg.parts[1]' | `.props_dlg.parts[2]' | `.props_dlg.parts[3]' (`.props_dlg.parts.arrnels')"
.props_dlg.s1.setvalue "x;y;z"
.props_dlg.s1.tokenizeOnStr parts ""
display "`.props_dlg.parts[1]' / `.props_dlg.parts.arrnels'"
* The vector holds positions 1 to 1000.
.props_dlg.v1.store 1000 last
display "`.props_dlg.v1.size'"
capture noisily .props_dlg.v1.store 1001 x
display _rc
* withvalue runs its action in the dialog with the value in place of @.
.props_dlg.s1.setvalue "from withvalue"
.props_dlg.s1.withvalue main.ed.setvalue "@"
display "`.props_dlg.main.ed.value'"
* The text members of an edit count characters up to its max (12).
.props_dlg.main.ed.setvalue mpg
.props_dlg.main.ed.insert x
.props_dlg.main.ed.append " weight"
display "[`.props_dlg.main.ed.value']"
.props_dlg.main.ed.smartinsert toolongword
display "[`.props_dlg.main.ed.value']"
* The start-up scripts make and use properties too: their withvalue
* calls show under set debug (the terminal makes no window afterwards).
set debug on
_dialog show props
set debug off
