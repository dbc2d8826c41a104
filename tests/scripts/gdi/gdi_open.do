* Opening, resetting and ending a gdi graph: argument checks and their codes.
capture gdi
display _rc
capture gdi INIT 6 4 255 255 255
display _rc
capture gdi initx 6 4 255 255 255
display _rc
* nothing open: end and the recording subcommands do nothing
gdi end
gdi resetregs
gdi update
capture noisily gdi init 0.5 4 255 255 255
display _rc
capture noisily gdi init 6 21 255 255 255
display _rc
capture noisily gdi init . 4 255 255 255
display _rc
capture noisily gdi init 6 4 255 255 x
display _rc
capture noisily gdi init 6 4 255 255 255, live sem
display _rc
capture noisily gdi init 6 4 255 255 255, bogus
display _rc
capture noisily gdi init2 6 4 255 255 255
display _rc
gdi init 6 4 255 255 255
gdi resetregs
capture noisily gdi resetregs now
display _rc
gdi update
capture noisily gdi end now
display _rc
gdi end
gdi init2 4 6 0 0 0 50, usepens
gdi end
gdi init 6 4 255 255 255, sem name(my model)
gdi end
capture noisily gdi init 6 4 255 255 255, name(x)
display _rc
