* Drawing-state subcommands: integer, colour and keyword forms and their checks.
gdi init 6 4 255 255 255
gdi pen = 3
gdi linergb = 10 20 30
gdi lineopacity = 50
gdi alignstr = center
gdi alignstroke = default
capture noisily gdi alignst = center
display _rc
capture noisily gdi pen = 10
display _rc
capture noisily gdi lineopacity = -1
display _rc
capture noisily gdi shadergb = 0 256 0
display _rc
capture noisily gdi textrgb = 0 0 999
display _rc
capture noisily gdi textvalign = up
display _rc
capture noisily gdi shadepattern = pattern11
display _rc
gdi shadepattern = none
gdi penchange
gdi shadechange
gdi textchange
capture noisily gdi textchange now
display _rc
gdi record = no
gdi maybedraw = no
gdi record = yes
gdi maybedraw = yes
capture noisily gdi record = yes extra
display _rc
gdi scatterline_connect_missing = yes
gdi ytransform = linear
capture noisily gdi ytransform = Linear
display _rc
gdi end
