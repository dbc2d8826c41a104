* translate of a KMCL file to plain text and logs: the defaults of each
* translator, the report, and every way the command refuses its input.
file open f using a.kmcl, write text
file write f "{com}. display 1" _n "{res}1" _n "{txt}{c TLC}{hline 5}{c TRC}" _n "{c |}abc  {c |}" _n
file write f "{com}. display 2" _n "{res}2" _n
file close f
translate a.kmcl a.txt, logo(off)
type a.txt
* a second run into the same file needs replace
translate a.kmcl a.txt, logo(off)
translate a.kmcl a.txt, logo(off) lmargin(0) replace
type a.txt
translate a.kmcl b.log, translator(kmcl2log)
type b.log
translate a.kmcl u.txt, logo(off) user(Ann) cmdnumber(off) lmargin(4)
type u.txt
* upper-case extensions are folded; .krhlp is translated as KMCL
copy a.kmcl B.KMCL
translate B.KMCL B.TXT, logo(off)
type B.TXT
copy a.kmcl h.krhlp
translate h.krhlp h.log
type h.log
* the defaults of kmcl2txt: margin 6, the logo block, command numbers
translate a.kmcl d.txt
* translator() of more than one word is not a choice
translate a.kmcl w.txt, translator(kmcl2txt extra)
* errors, none of which leaves a file behind
translate a.kmcl c.txt, linesize(39)
translate a.kmcl c.txt, linesize(40.5)
translate a.kmcl c.txt, lmargin(81)
translate a.kmcl c.txt, logo(yes)
translate a.kmcl c.txt, cmdnumber(on) foo
translate a.kmcl c.txt if 1
capture confirm file c.txt
display _rc
translate
translate a.kmcl
translate a c.txt
translate dir.v1/file c.txt
* A folder is no file to translate, with an extension or without.
mkdir adir
translate adir c.txt, replace
mkdir bdir.kmcl
translate bdir.kmcl c.txt, replace
translate nosuch.kmcl c.jpg
translate a.kmcl c.jpg
capture confirm file c.jpg
display _rc
translate @Viewer c.pdf, translator(Results2pdf)
translate @graph x.png
translate @Results r.txt
translate a.kmcl p.pdf
translate a.kmcl g.svg, translator(gph2svg)
* A last line without its line end is still translated, into text and
* into PostScript.
file open fh using nolf.kmcl, write replace
file write fh "{kmcl}" _n "{txt}first line" _n "{res}last line"
file close fh
translate nolf.kmcl nolf.txt, logo(off) lmargin(0) replace
type nolf.txt
translate nolf.kmcl nolf.ps, replace
kavu: fh = fopen("nolf.ps", "r"); n = 0; while ((s = fget(fh)) != J(0, 0, "")) n = n + strpos(s, "last line") > 0; fclose(fh); n
* A last line of styles alone (a closed log ends on them) adds no line; a
* paragraph still open at the end, with or without its line end, is laid
* out, by translate and by log translate.
file open fh using ends.kmcl, write replace
file write fh "{kmcl}" _n "{txt}first line" _n "{p}an open paragraph" _n "{kmcl}" _n "{com}{sf}{ul off}"
file close fh
translate ends.kmcl ends.txt, logo(off) lmargin(0) replace
type ends.txt
file open fh using para.kmcl, write replace
file write fh "{kmcl}" _n "{txt}first line" _n "{p}an open paragraph"
file close fh
translate para.kmcl para.txt, logo(off) lmargin(0) replace
type para.txt
log translate para.kmcl para2.txt, replace
type para2.txt
