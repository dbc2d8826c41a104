* translate to PostScript and to printer files: the options, what they
* refuse before any file is made, and the reports.
file open f using a.kmcl, write text
file write f "{com}. display 1" _n "{res}x(1)\ caf" _char(195) _char(169) _n "{txt}{hline 3}{c +}" _n
file close f
file open f using b.log, write text
file write f "a log {braces}" _n
file close f
translate a.kmcl a.ps
translate b.log b.ps
translate a.kmcl c.ps, scheme(mono) logo(off)
translate a.kmcl d.ps, scheme(col)
translate b.log d.ps, scheme(mono)
translate a.kmcl d.ps, fontsize(0)
translate a.kmcl d.ps, fontsize(-2)
translate a.kmcl d.ps, lmargin(8) rmargin(0.6)
translate a.kmcl d.ps, lmargin(8) rmargin(0.5) tmargin(1)
translate a.kmcl e.ps, lmargin(abc)
translate a.kmcl e.ps, pagesize(legal) tmargin(14)
translate a.kmcl e.ps, pagesize(legal) tmargin(14.5)
translate a.kmcl e.ps, pagesize(exe)
translate a.kmcl e.ps, logo(maybe)
* a margin text longer than 128 characters is incorrectly specified
translate a.kmcl e.ps, lmargin(000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001)
translate a.kmcl e.pdf, rmargin(000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001)
capture confirm file e.ps
display _rc
* a stored font size of 0 is refused too
translator set kmcl2ps fontsize 0
translate a.kmcl e.ps
translator reset kmcl2ps
* printer files
translate a.kmcl p.prn
translate b.log p.prn
translate b.log p.prn, replace lmargin(30)
capture confirm file p.prn
display _rc
translate b.log p.prn, replace scheme(color) tmargin(20)
translate b.log q.prn, translator(txt2prn) scheme(custom2)
translate a.kmcl __PRINT
translate @Viewer v.prn
translate @Results r.prn
translate @Results r.prn, lmargin(25)
translate @Viewer v.ps
translate @Results r.ps
