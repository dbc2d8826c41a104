* The window command: its subcommands by their abbreviations, push, and
* message boxes on the terminal (no one can answer a question here, so
* questions are ignored as in batch mode).
capture noisily window
display _rc
capture noisily window m
display _rc
capture noisily window ma
display _rc
capture noisily window man
display _rc
capture noisily window pus
display _rc
window push
window push display "pushed"
capture noisily window dialog
display _rc
* Message boxes: kinds by their words and lengths.
window stopbox note "first" "" "third"
window stopbox n "line one" "line two" "line three" "line four"
window stopbox cont
capture noisily window stopbox a
display _rc
capture noisily window stopbox ab "stopped"
display _rc
capture noisily window stopbox st "stop box"
display _rc
capture noisily window stopbox s
display _rc
capture noisily window stopbox rusure "Really?"
display _rc
capture noisily window stopbox again "Again?"
display _rc
capture noisily window stopbox
display _rc
capture noisily window stopbox stopit
display _rc
* Texts are evaluated as dialog arguments.
global boxtext "from a global"
window stopbox note "global boxtext" c(linesize) "literal word" r(nothing)
* A text of 5,290 bytes is cut to 5,289 with a warning.
set linesize 255
local long = "x" * 5288 + "YZ"
window stopbox note "`long'"
local fits = "x" * 5288 + "Y"
window stopbox note "`fits'"
