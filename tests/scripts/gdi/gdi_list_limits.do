* Sizes, angles and curve points beyond what a display list holds are
* refused (198) and not recorded, so that the graph drawn around them can
* still be exported and replayed.
gdi init 6 4 255 255 255
foreach w in "textsize = 1e300" "textsize = -2e6" "gm_textsize = 1e10" "gbeta = 1e6" "gm_linewidth = 10000" "arrowlength = 30000" "arrowblength = 30000" "arrowwidth = 30000" "gm_jitter = 1" "gbeta = 1" "pieslice 100 100 100 0 1e7" "pieslice 100 100 100 -1e7 90" "pieslice 100 100 100 . 90" "curve 0 0 1e8 0 0 1e8 100 100" "curveto 0 0 0 -2e7 100 100" "rcurveto 1 1 1 1 3e7 1" "bezier 0 0 1e8 0 1 0 1 0" "curvescale 0 0 1 1 2 2 3 3 1e8" "bezierwitharrow 0 0 3e7 0 1 0 1 0" "pointcloud 0 1 2 0 0 1e8 1" {
    capture noisily gdi `w'
    display "`w': " _rc
}
* the limits themselves are kept
gdi textsize = 1000
gdi pieslice 100 100 100 -1e6 1e6
gdi curve 0 0 16777216 0 0 -16777216 100 100
gdi end
graph export limits.svg
shell python3 -c "import xml.etree.ElementTree as E; r = E.parse('limits.svg').getroot(); print(r.tag.split('}')[1], len([e for e in r.iter() if e.tag.endswith('path')]) > 0)"
graph save limits.gph
graph use limits.gph
