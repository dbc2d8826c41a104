* Graph windows as kept graphs: the top window, closing them, and
* switching graphics off.
display "[`gdi(topwindow)'] [`gdi(xsize)']"
gdi init 6 4 255 255 255, sem name(model one)
gdi end
display "[`gdi(topwindow)']"
gdi init 6 4 255 255 255
gdi end
display "[`gdi(topwindow)']"
display "`_sedi(ispref colors)' [`_sedi(pref colors)'] [`_gedi(mode)'] [`_gedi(nosuch)']"
set graphics off
display "[`gdi(topwindow)']"
gdi init 6 4 255 255 255
gdi end
display "[`gdi(topwindow)'] [`_gedi(mode)']"
set graphics on
