* Console help with loghelp on: topics normalised to file names, alias and
* redirect files, INCLUDE files, the line cut and tab stops, HELPCHK and
* _findhlpalias.
set loghelp on
* Topics without help: two words, the same words with a colon, functions.
chelp Foo:Bar
chelp Foo bar
man  Foo  :  bar
chelp mean_x()
chelp kavu foo()
chelp r(601)
* Topics with help.
chelp mean()
chelp r(111)
chelp inc_demo
* The alias file of the first letter maps alias_me to inc demo.
chelp alias_me
* The eleventh nested file prints its INCLUDE line as text.
chelp nest1
* Redirects: four passes reach the fourth file, a chain of five is given up.
chelp short1
chelp chain1
chelp oldstyle
set linesize 255
chelp long_lines
set linesize 79
* HELPCHK prints nothing: 198 without help, 0 with it.
capture HELPCHK no_such_topic
display _rc
capture HELPCHK inc_demo
display _rc
* _findhlpalias
_findhlpalias alias_me
display "`r(name)'"
_findhlpalias alias
display "`r(name)'"
* An empty target: 0 and no r(name); no match, or no alias file: 111.
capture _findhlpalias a_empty
display _rc "[`r(name)']"
capture noisily _findhlpalias a_nomatch
display _rc
capture noisily _findhlpalias zz_top
display _rc
capture noisily _findhlpalias alias_me extra
capture noisily _findhlpalias
