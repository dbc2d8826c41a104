* graph export from version 8 on: a graph drawn by graph7 written as SVG
* (which rsvg-convert renders), PNG and TIFF of a chosen size, PDF, EPS and
* PostScript through the translators; the format by as() or the file's
* extension; gr, gra and grap for graph; refusals; any other word of graph
* refused
graph export none.svg
set obs 5
generate y = _n
generate x = _n * 2
graph7 y x
graph export g.svg
graph export g.svg
graph export "g.svg", replace
shell rsvg-convert g.svg -o rendered.png && echo rendered
confirm file rendered.png
graph export g, as(png) width(300) height(200)
shell /usr/bin/python3 -c "import struct; b = open('g.png', 'rb').read(24); print(b[1:4].decode(), *struct.unpack('>II', b[16:24]))"
graph export "g.tif", width(120) height(90)
graph export g.pdf
graph export g.eps
* EPS with and without the Graph window's picture (none in batch mode)
graph export "g2.eps", as(eps) preview(on) replace
graph export "g2.eps", as(eps) preview(off) replace
graph export g2.png, preview(on)
graph export g2.eps, preview(maybe)
graph export g.ps
graph export g.PNG, replace
shell head -c 4 g.pdf && echo && head -c 4 g.ps && echo
* graph abbreviated
gr export g.svg, replace
grap export g.svg, replace
* the unnamed graph is "Graph"
graph export named.svg, name(Graph)
* a name that names no graph, in every format
foreach f in svg png tif pdf eps ps {
  capture noisily graph export other.`f', name(nosuch)
  display "`f' " _rc
}
* refusals
graph export g.xyz
graph export g.png, as(bmp)
graph export noext
graph export a.png b.png
graph export
* any other word is a plot, drawn with graph7
graph twoway scatter y x
graph y x
graph
version 7: graph y x
