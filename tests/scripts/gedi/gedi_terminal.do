* The graph editor bridge on a host without graph windows: a kept graph has
* no window, so every word does nothing and prints nothing; the debug level
* is set all the same and echoes the bridge's lines at levels 2 and 4.
gdi init 6 4 255 255 255
gdi end
_gedi mode 9
_gedi mode 3
_gedi nosuchword at all
_gedi toolbar nosuch
_gedi extent line .nosuch 1 2 3 .
_gedi dragable abc
_gedi cursor busy
_gedi cursor other
_gedi starteditor
_gedi browser append label .nosuch 1 2
_gedi rightmenu show
_gedi showdialog gr_ed_text .nosuch
display "[`_gedi(mode)'] [`_gedi(dragable)']"
capture noisily _gedi debug 5
display _rc
capture noisily _gedi debug x
display _rc
_gedi debug 2
_gedi mode 9
quietly _gedi pending 1
_gedi debug 3
_gedi mode 9
_gedi debug 4
_gedi mode 9
_gedi debug 0
_gedi mode 9
