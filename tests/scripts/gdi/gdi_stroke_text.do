* Stroke-font text of the largest sizes keeps its glyphs in place: "AI" at
* 10 and at 30,000 points, top-aligned at (100, 100) on a 1 x 1 inch page,
* spans exactly the height and width the font's measures give (height
* 3486 and 10457516 device units), not coordinates wrapped around int.
translator set Graph2eps korvafonts on
foreach s in 10 30000 {
    gdi init 1 1 255 255 255
    gdi textsize = `s'
    gdi textchange
    gdi text 100 100 AI
    gdi end
    graph export big.eps, replace
    shell python3 -c "import re; p = [tuple(map(int, l.split()[:2])) for l in open('big.eps') if re.match(r'^-?[0-9]+ -?[0-9]+ S[ml]$', l)]; print('`s':', len(p), 'points, x from', min(x for x, y in p), 'to', max(x for x, y in p), ', y from', min(y for x, y in p), 'to', max(y for x, y in p))"
}
