* gprefs: the graph-window settings and the custom graph schemes, their
* tables (with r()), changes, resets, and every refusal.
gprefs query window
return list
quietly log using gp.kmcl, replace
gprefs query blackbg
gprefs q
quietly log close
type gp.kmcl, asis
* the r() values keep the leading blanks
quietly gprefs query blackbg
display "[`r(pen1_thick)']"
gprefs
gprefs reset
gprefs set
gprefs foo
gprefs query wi
gprefs query win
gprefs reset custom
gprefs query Custom1
gprefs query white
gprefs query mono
gprefs set custom1 pen1_c 255 0 0
gprefs set custom1 pen1_ 255 0 0
gprefs set custom1 pen1_color 9 9
gprefs set custom1 pen1_color -5 300 0
gprefs set custom1 pen2_color 1 x 3
gprefs set custom1 pen2_color 1 2 3 4
gprefs set custom1 pen3_thick 4
gprefs set custom1 symmag_X 120
gprefs set custom1 symmag_x 120
gprefs set custom1 symmag_all 1234
gprefs set custom1 usepens off
gprefs set custom1 background_c 1 2 3
gprefs query custom1
gprefs reset custom1
gprefs query custom1
gprefs set window displaythic on
gprefs set window displaythicks on
gprefs set window xsize 25
gprefs set window xs 7
gprefs set window fontface Helvetica
gprefs set window fontf "Helvetica"
gprefs set window fontfacesans "default"
gprefs set window scheme whitebg
gprefs set window scheme white
gprefs set window usegph off
gprefs set window update
gprefs query window
gprefs reset window
gprefs query window
