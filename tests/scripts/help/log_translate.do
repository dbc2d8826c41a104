* KMCL files translated into text, TeX and HTML: the default names, the
* options and their ranges, escaping, line drawing, links and markers.
log translate results
capture noisily log translate results.kmcl
capture noisily log translate results r39, ll(39)
capture noisily log translate results r256, ll(256)
capture noisily log translate results rbad, ll(abc)
log translate results r40, ll(40)
log translate results r255, ll(255)
capture noisily log translate results r40, ll(40)
log translate results r40, ll(40) replace
log html results, yebf whbf
capture noisily log html results h2, links
log webhtml results web, helpcgi(/cgi/help) searchcgi(/cgi/search)
log texman results tex, yebf links
log texman results book, book
cmdlog translate nonl
capture noisily log translate nosuch
capture noisily log translate
* A source whose only full stop begins its name (.x) would be its own
* destination: without a destination named it is refused, and the file
* stays as it was.
file open h using .x, write text
file write h "{kmcl}" _n "{com}. display 1" _n "{res}1" _n
file close h
capture noisily log translate .x, replace
display _rc
type .x
log translate .x xout, replace
type xout.log
