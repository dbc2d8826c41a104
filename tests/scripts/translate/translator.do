* translator query, set and reset: the listings as KMCL (through a KMCL
* log), the r() values they leave, and the edge cases of every setting kind.
quietly log using listing.kmcl, replace
translator query kmcl2txt
translator query kmcl2ps
translator query
quietly log close
return list
type listing.kmcl, asis
* quietly: nothing shown, the values kept
quietly translator query kmcl2log
return list
* a first value longer than its column pushes the second cell
translator set kmcl2ps pagesize custom
translator set kmcl2ps pagewidth 9
translator set kmcl2ps headertext "a header text that is forty-seven bytes long.."
translator query kmcl2ps
* the subcommands
translator q txt2pdf
translator quer Graph2eps
translator query gph2eps
translator query Graph2svg
translator query gph2wmf
translator query Graph2prn
translator se kmcl2ps
translator settings kmcl2ps
translator RESET kmcl2ps
translator
translator query Graph2png
translator query nosuch
* settings of each value kind
translator set kmcl2ps lm 1.5
translator set kmcl2ps l 1.5
translator set kmcl2ps lmargin 21
translator set kmcl2ps lmargin abc
translator set kmcl2ps rmargin 1d0
translator set kmcl2pdf pagewidth 9
translator set txt2pdf pagesize A4
translator set txt2pdf pagesize exec
translator set txt2pdf pagesize ex
translator set txt2pdf pagesize a
translator set kmcl2pdf headertext "012345678901234567890123456789012345678901234567890123456789"
translator set kmcl2pdf user "default"
* the 47-byte cut never splits a character
local u = "a" * 46 + char(195) + char(169)
translator set kmcl2txt user "`u'x"
quietly translator query kmcl2txt
display strlen("`r(user)'")
translator set kmcl2pdf fontdir "default"
translator set kmcl2pdf headertext abc
translator set kmcl2pdf addfonts "Nosuch Sans"
translator set kmcl2pdf addfonts ""
translator set kmcl2ps fontsize 9.5
translator set kmcl2ps fontsize 9x
translator set kmcl2ps fontsize -3
translator set kmcl2ps fontsize 0
translator set kmcl2prn cust2_link_underline on
translator set kmcl2prn cust2_link_u off
translator set txt2prn cust2_link_underline on
translator set log2ps cust2_link_underline on
translator set kmcl2ps cust1_error_color 255 0 0 extra
translator set kmcl2ps cust1_error_color 255 0
translator set kmcl2ps cust1_error_color 255 0 256
translator set kmcl2ps cust1_error_color 255 x 0
translator set kmcl2ps cust1_error_color 200 10 20
translator set kmcl2ps scheme col
translator set kmcl2ps scheme custom1
translator set kmcl2ps orientation p
translator set Graph2eps pagesize letter
translator set gph2prn cmyk on
translator set gph2prn fontface x
translator set Graph2ps autofont off
translator set Graph2png anything at all
translator set Graph2svg fontface "Arial"
translator set Graph2svg fontface "default"
translator set Graph2svg fontfaces "x"
translator set Graph2svg fontfacesa "x"
translator set Graph2ps orientation l
translator set Graph2ps orientation Landscape
translator set Graph2ps scheme WHITE
translator set Graph2ps scheme whit
translator set Graph2ps xsize 0.4
translator set gph2emf resx 600
translator set kmcl2txt linesize 5
translator set kmcl2txt logo maybe
translator set kmcl2txt logo
translator set kmcl2txt logo on extra
translator set kmcl2txt nosuch 1
translator set nosuch logo on
translator set
translator set kmcl2txt
translator query kmcl2pdf
translator query gph2pdf
translator query kmcl2ps
translator query Graph2wmf
* reset
translator reset kmcl2txt
translator query kmcl2txt
translator reset kmcl2log extra words
translator reset KMCL2PS
translator reset Graph2png
translator reset Graph2emf
translator query gph2wmf
translator reset
