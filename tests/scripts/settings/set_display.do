* factor-variable layout
set fvwrap 0
display c(fvwrap)
set fvwrap 3, permanently
set fvwrapon foo width
display c(fvwrapon)
set fvwrapon foo
set fvtrack factor
display c(fvtrack)
set fvtrack
set fvlab off
display c(fvlabel)
set fvlabel , permanently
set fvlabel maybe
* show options
set showbaselevels all
display c(showbaselevels)
set showomitted all
set showomitted on, permanently
display c(showomitted)
set showomitted
display "[`c(showomitted)']"
* numeric formats of coefficient tables
set cformat %10.3f
set cformat %9.3f
display c(cformat)
set cformat , permanently
display "[`c(cformat)']"
set pformat %5.3f
display c(pformat)
set pformat %6.3f
set sformat %8.2fc
display c(sformat)
set sformat %9,2f
set sformat %8,2f
display c(sformat)
set sformat %8s
set sformat %8.2f, bad
display c(sformat)
set sformat
display "[`c(sformat)']"
* the gap between Results lines
set linegap 11
set linegap 2
