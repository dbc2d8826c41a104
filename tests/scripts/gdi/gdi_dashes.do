* Dash patterns whose boundaries go back, start below zero or lie beyond
* the page draw a sound line (dashes without gaps, nothing, one long dash)
* instead of walking the line for ever.
foreach p in "100 -200" "100 -20000" "-100 200" "1e300 10" "300 200" {
    gdi init 6 4 255 255 255
    gdi linedash = `p'
    gdi linergb = 0 0 0
    gdi penchange
    gdi line 0 100 32000 100
    gdi end
    graph export dash.svg, replace
    shell python3 -c "import xml.etree.ElementTree as E; r = E.parse('dash.svg').getroot(); n = [e for e in r.iter() if e.tag.endswith('}line')]; print('`p':', len(n), 'pieces,', 'extent', min([float(e.get('x1')) for e in n], default=0), max([float(e.get('x2')) for e in n], default=0))"
}
