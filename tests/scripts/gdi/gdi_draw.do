* gdi drawing, text and state words run as commands: their checks, codes
* and messages, and the current point they leave.
gdi init 6 4 255 255 255
gdi moveto 2.5 3.5
display "`gdi(xcur)' `gdi(ycur)'"
gdi moveto -2.5 -2.5
display "`gdi(xcur)' `gdi(ycur)'"
gdi line 0 0 . 1
display "`gdi(xcur)' `gdi(ycur)'"
gdi lineto 10 20
gdi rlineto 5 5
display "`gdi(xcur)' `gdi(ycur)'"
capture noisily gdi moveto 1 2 3
display _rc
capture noisily gdi moveto 1 x
display _rc
capture noisily gdi sleep 0.4
display _rc
gdi sleep 1.5
capture noisily gdi objectbgn text 3
display _rc
capture noisily gdi objectbgn box
display _rc
capture noisily gdi objectbgn
display _rc
gdi objectbgn line 3 4
gdi objectend
gdi polybegin
gdi polyend
capture noisily gdi polyend now
display _rc
capture noisily gdi linetext 0 0 10 0 1.5 1 label
display _rc
capture noisily gdi curvetext 0 0 1 1 2 2 3 3 -0.1 1 label
display _rc
gdi textorient = above
gdi linetext 0 0 10 0 0.5 1 label
gdi text 1 2  two blanks
gdi ctext {c 0xe9}
gdi texttangent 1
gdi bezierwitharrow 0 0 10 0 1 30 1 30
* word list: abbreviations and exact words
capture noisily gdi alignst = center
display _rc
gdi alignstr = center
display "`gdi(alignstroke)'"
capture noisily gdi scatterla 1 1 2 3
display _rc
capture noisily gdi Moveto 1 1
display _rc
* state words
gdi linedash = 10 10
capture noisily gdi linedash 10
display _rc
capture noisily gdi linedash = 10 x
display _rc
gdi textfont = "Times New Roman"
gdi textangle = 45.06
capture noisily gdi textangle = 361
display _rc
gdi symbol = sm
capture noisily gdi symbol = smc
display _rc
gdi symbol = smci
capture noisily gdi symbol = p
display _rc
capture noisily gdi textorient = sideways
display _rc
gdi xbounds = 10 0
display "`gdi(xreverse)' `gdi(yreverse)'"
capture noisily gdi ybounds = 1
display _rc
capture noisily gdi cshadeset = 501 1 1 1
display _rc
gdi cshadeset = 500 1 1 1
capture noisily gdi clinepenset = 3 -2 0 0
display _rc
capture noisily gdi clinepenwidth 3 = 20000
display _rc
capture noisily gdi arrowfill 1 2
display _rc
gdi end
display "[`gdi(xcur)']"
