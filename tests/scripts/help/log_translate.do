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
