* Native plug-ins: the three ways of calling them, the argument vector,
* interface versions, exports and the file scope of plug-in programs.
local dir : environment KORVA_TEST_PLUGIN_DIR
global S_ADO `"$S_ADO;`dir'"'
* Inside useq.ado its own q3 (interface 2.0) is called, elsewhere the
* global one (3.2).
useq
program define q3, plugin
plugin call q3, ver
useq
* Arguments: a word, a quoted text, a word with a parenthesised part.
plugin call q3, a "b c" d(e f)
plugin call q3, `"x "y" z"' "" `"open
* 49 items are accepted, 50 are too many, 5,000 bytes too long.
local items
forvalues i = 1/48 {
    local items `items' a`i'
}
plugin call q3, argc `items'
capture noisily plugin call q3, argc a0 `items'
display _rc
local big = "x" * 2497
local fits = "y" * 2495
local over = "y" * 2496
plugin call q3, argc `big' `fits'
capture noisily plugin call q3, argc `big' `over'
display _rc
* The name typed as a command calls korva_entry, which reads its line.
q3 one "two three" 4
plugin xeq q3 hello
capture noisily plugin xeq q3 nosuch
display _rc
capture noisily plugin call nothere
display _rc
capture noisily plugin xeq nothere hello
display _rc
capture noisily plugin call q3 x
display _rc
* Versions 0 and 4: refused at the call and at loading.
program define q0, plugin
capture noisily plugin call q0, ver
display _rc
capture noisily q0
display _rc
capture noisily program define q4, plugin
display _rc
program define qnoentry, plugin
capture noisily qnoentry
display _rc
plugin call qnoentry, ver
* The plug-in's own code is the command's result.
capture plugin call q3, fail 459
display _rc
* Slot 4 reads the next line; the plug-in's own line survives it.
plugin xeq q3 readline after
a line typed for the plug-in
program drop q0 qnoentry
program dir
* A file name in quotes in using() names the file between the quotes.
program define qq, plugin using("q3.plugin")
plugin call qq, ver
program drop qq
program define qq, plugin using(`"q3.plugin"')
plugin call qq, ver
