* Values read from the settings file are taken only where the records can
* use them; the rest keep what they hold, and the translators still run.
quietly translator query kmcl2txt
display `r(lmargin)' " " `r(linesize)' " " `r(pagelines)' " " "`r(header)' `r(cmdnumber)' `r(logo)'"
display strlen("`r(headertext)'") " " strlen("`r(user)'") " " ustrlen("`r(user)'")
quietly translator query kmcl2log
display `r(lmargin)' " " `r(linesize)'
* a colour out of 0 to 255 leaves the pen; margins and a page outside what a
* page can be keep their defaults
translator query kmcl2pdf
quietly translator query kmcl2ps
display "`r(cust2_result_color)'|`r(cust2_standard_color)'|`r(cust2_error_color)'"
* a stored text is one line: it ends at a line end
display "`r(headertext)'|`r(user)'|`r(projecttext)'|"
quietly translator query log2pdf
display "`r(pagesize)' `r(pagewidth)' `r(pageheight)'"
* a text cut at its capacity keeps whole characters
quietly translator query txt2pdf
display strlen("`r(addfonts)'") " " ustrlen("`r(addfonts)'") " " ustrinvalidcnt("`r(addfonts)'")
* the pen lists of the graph schemes are read by the same rule
quietly gprefs query custom1
display "`r(background_color)'|`r(pen1_color)'|`r(pen2_color)'|`r(pen3_color)'"
* and the graph records' sizes and margins by the ranges their settings take
quietly translator query gph2pdf
display "`r(usegphsize)' `r(xsize)' `r(ysize)' `r(lmargin)' `r(fontface)'|"
gdi init 6 4 255 255 255
gdi line 10000 1000 20000 5000
gdi end
translate @Graph g.pdf
file open f using a.kmcl, write text
file write f "{com}. display 1" _n "{res}x" _n "{err}bad{txt}" _n
file close f
translate a.kmcl a.pdf
translate a.kmcl a.txt
type a.txt
