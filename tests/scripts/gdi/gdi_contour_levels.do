* Contour levels beyond any integer keep their groups apart: each run of
* one level is its own polygon (line) whatever its size.
drop _all
input x y double lev
1000 1000 1e300
20000 1000 1e300
20000 20000 1e300
1000 1000 2e300
20000 20000 2e300
1000 20000 2e300
1000 1000 -1e300
5000 1000 -1e300
5000 5000 -1e300
1000 1000 3.7
20000 1000 3.2
20000 20000 3
end
serset create x y lev
foreach c in "filledcontour 0 3 2 1" "linecontour 0 3 2 1 1" {
    gdi init 6 4 255 255 255
    gdi `c'
    gdi end
    graph export c.svg, replace
    shell python3 -c "import xml.etree.ElementTree as E; r = E.parse('c.svg').getroot(); print('`c':', [e.get('d').count('L') for e in r.iter() if e.tag.endswith('}path') and e.get('d')], len([e for e in r.iter() if e.tag.endswith('}line')]), 'lines')"
}
