* graph save and graph use: a graph drawn by graph7 saved as a graph file
* and shown again from it as a kept graph whose display list draws what the
* original's draws (its SVG export is the same bytes; under a name, only
* the name is added), and saved and shown again the same; names,
* replace and refusals
graph save none.gph
set obs 5
generate y = _n
generate x = _n * 2
graph7 y x, title("Saved")
graph save first.gph
graph export first.svg
graph use first.gph
graph export second.svg
quietly checksum first.svg
local svg1 = r(checksum)
quietly checksum second.svg
display r(checksum) == `svg1'
graph use first.gph, name(copy)
graph save copy second
graph export copy.svg, name(copy)
shell grep -v "<desc>" copy.svg | cmp -s - first.svg && echo same drawing
graph use second.gph
graph export third.svg
quietly checksum third.svg
display r(checksum) == `svg1'
* the display list round trips: shown again and saved, the file holds the
* commands of the one saved from graph7 (its header marks it as-is), and
* shown and saved once more, the same bytes: a file does not grow
graph use first.gph
graph save round1.gph
graph use round1.gph
graph save round2.gph
shell tail -c +4 first.gph > first.body && tail -c +4 round1.gph > round1.body && cmp first.body round1.body && echo same commands
quietly checksum round1.gph
local gph1 = r(checksum)
quietly checksum round2.gph
display r(checksum) == `gph1'
* several kept graphs: each is exported and saved by its name, whichever
* was shown last; Graph is the unnamed one
graph7 y x, title("One")
graph save one.gph
graph7 x y, title("Two")
graph save two.gph
graph use one.gph, name(g1)
graph use two.gph, name(g2)
graph7 y x, title("Three")
graph use one.gph, name(g1) replace
graph export g2.svg, name(g2)
graph export g1.svg, name(g1)
graph export un.svg, name(Graph)
graph save g2 g2.gph
graph save g1 g1.gph
graph save Graph un.gph
shell grep -o -e ">One<" -e ">Two<" -e ">Three<" g1.svg | sort -u
shell grep -o -e ">One<" -e ">Two<" -e ">Three<" g2.svg | sort -u
shell grep -o -e ">One<" -e ">Two<" -e ">Three<" un.svg | sort -u
shell tail -c +4 one.gph > one.body && tail -c +4 g1.gph > g1.body && cmp one.body g1.body && echo g1 saved as One
shell tail -c +4 two.gph > two.body && tail -c +4 g2.gph > g2.body && cmp two.body g2.body && echo g2 saved as Two
shell tail -c +4 un.gph > un.body && ! cmp -s un.body one.body && ! cmp -s un.body two.body && echo Graph saved as itself
graph use un.gph, name(g3)
graph export g3.svg, name(g3)
shell grep -o -e ">One<" -e ">Two<" -e ">Three<" g3.svg | sort -u
* the file exists; replace (of a file and of none); a name already kept; a
* graph not kept
graph save first.gph
graph save first.gph, replace
graph save sc.gph, replace
graph use first.gph, name(copy)
graph use first.gph, name(copy) replace
graph save nosuch third.gph
graph use first.gph, name(1bad)
graph use nofile.gph
file open f using notgph.gph, write replace
file write f "text" _n
file close f
graph use notgph.gph
* an empty file, and one that holds the mark and a version but is cut
* before the header ends, are not graph files either
file open f using empty.gph, write replace
file close f
graph use empty.gph
file open f using short.gph, write binary replace
file write f %1bu (129) %1bu (132) %1bu (8)
file close f
graph use short.gph
graph save
graph use
