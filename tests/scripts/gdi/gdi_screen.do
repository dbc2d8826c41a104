* What the screen device leaves behind a drawing: the current point after
* moves, relative moves under an offset, markers and curves, and the boxes
* of aligned text.
gdi init 6 4 255 255 255
gdi moveto 2.5 3.5
display "`gdi(xcur)' `gdi(ycur)'"
gdi xalpha = 1000
gdi moveto 10 20
display "`gdi(xcur)' `gdi(ycur)'"
gdi rmoveto 10 20
display "`gdi(xcur)' `gdi(ycur)'"
gdi xalpha = 0
gdi point 500 600
display "`gdi(xcur)' `gdi(ycur)'"
gdi curve 100 100 200 300 400 300 500 100
display "`gdi(xcur)' `gdi(ycur)'"
gdi textsize = 24
gdi texthalign = right
gdi textvalign = baseline
gdi textchange
gdi text 16000 10000 Right aligned
display "`gdi(xcur)' `gdi(ycur)'"
local rw = `gdi(x1text)' - `gdi(x0text)'
display `gdi(x0text)' < 16000 & `gdi(x1text)' >= 16000 & `gdi(x1text)' - 16000 < 60
display `gdi(y0text)' < 10000 & `gdi(y1text)' > 10000
gdi texthalign = left
gdi textchange
gdi text 16000 10000 Right aligned
display abs(`gdi(x0text)' - 16000) < 60 & `gdi(x1text)' > 16000
display abs(`gdi(x1text)' - `gdi(x0text)' - `rw') <= 1
gdi end
