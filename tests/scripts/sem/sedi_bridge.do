* The path-diagram builder's bridge on the terminal host: sembuilder needs
* the desktop program, _sedi without a builder does nothing, its debug and
* certification levels, and the builder preferences it stores.
capture noisily sembuilder
display _rc
capture noisily sembuilder "x.krsem"
display _rc
* No builder of that name: 0 and nothing shown, whatever the subcommand.
capture noisily _sedi toolbar nosuchbuilder sg__cov
display _rc
capture noisily _sedi estmode nosuchbuilder 2
display _rc
capture noisily _sedi nosuchword nosuchbuilder
display _rc
capture noisily _sedi debug 5
display _rc
capture noisily _sedi cert 2
display _rc
capture noisily _sedi debug x
display _rc
capture noisily _sedi debug 1 more
display _rc
_sedi cert 1
_sedi cert 0
* Preferences: an entry, then a section, read back.
_sedi pref sembridgetest width 12
display "`_sedi(ispref sembridgetest width)' `_sedi(pref sembridgetest width)'"
_sedi pref sembridgetest label "two words"
display "`_sedi(pref sembridgetest label)'|`_sedi(ispref sembridgetest nosuch)'"
_sedi prefclear sembridgetest width
display "`_sedi(ispref sembridgetest width)' `_sedi(ispref sembridgetest label)'"
_sedi pref sembridgetest other 1
_sedi prefclear sembridgetest
display "`_sedi(ispref sembridgetest other)'`_sedi(ispref sembridgetest label)'"
* The prefixed section may hold 384 characters, not 385.
local s379 : display _dup(379) "s"
local s380 `s379's
capture _sedi pref `s380' e 1
display _rc
capture _sedi pref `s379' e 1
display _rc "`_sedi(ispref `s379' e)'"
_sedi prefclear `s379'
local e385 : display _dup(385) "e"
capture _sedi pref sembridgetest `e385' 1
display _rc
* Level 2 echoes each _sedi line.
_sedi debug 2
_sedi estmode nosuchbuilder 1
_sedi debug 0
_sedi estmode nosuchbuilder 1
* A diagram drawn by gdi is a builder for the bridge.
gdi init 6 4 255 255 255, sem name(model)
gdi end
capture noisily _sedi estmode model 2
display _rc
capture noisily _sedi toolbar model sg__nosuch
display _rc
capture noisily _sedi selected model 0
display _rc
capture noisily _sedi group model .
display _rc
