* Keyword search of the index files korva1 to korva15, site and user along
* the ado path: the entry lines, the options, the counts in r() and the
* notes and errors of malformed files.
set searchdefault local
_search regression
display r(matches) " of " r(entries)
_search regression, nodetail noseparate
* Stop words only: every entry; with or, none.
_search the of
display r(matches)
_search the of, or
display r(matches)
* The keyword regr-ession matches regr to regression, but not reg.
lookup regr, nodetail
lo reg, nodetail
_search regre regression, nodetail
_search regr, exact nodetail
_search regression, exact nodetail
_search Logistic-Regression, nodetail
_search r(mean)
* Classes: zt shows the bulletin class as well; historical entries only
* when asked for.
_search regression, class(zt) nodetail
_search regression, zt historical nodetail
_search regression, faq nodetail
_search regression, manual class(zt) nodetail
* Author and entry modes.
_search writer, author
_search wri, author exact nodetail
_search logit, entry nodetail
_search regr, entry nodetail
* using(): along the ado path, or read as named when the name holds "/".
_search own, using(along)
_search own, using(idx/mine)
* Titles and authors end in column 78; a blank comes before the dot leaders
* unless the reference was padded to column 8 and nothing followed it.
_search align, using(aligned) nodetail
capture noisily _search own, using(nosuch)
display _rc
display r(matches) " " r(entries)
* Malformed index files: notes, and the line limit of 383 columns.
_search data, using(notes)
_search yyy, using(long383) nodetail
capture noisily _search yyy, using(long384)
display _rc
mkdir dirkey.key
capture noisily _search data, using(./dirkey.key)
display _rc
* Syntax.
capture noisily _search
capture noisily _search , local
capture noisily _search x, net author
capture noisily _search x, all exact
capture noisily _search x, bogus
