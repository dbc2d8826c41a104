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
* the file exists; replace; a name already kept; the graph saved must be
* the one shown last
graph save first.gph
graph save first.gph, replace
graph use first.gph, name(copy)
graph use first.gph, name(copy) replace
graph save nosuch third.gph
graph use first.gph, name(1bad)
graph use nofile.gph
file open f using notgph.gph, write replace
file write f "text" _n
file close f
graph use notgph.gph
graph save
graph use
