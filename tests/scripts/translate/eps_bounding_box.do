* the bounding box of an EPS file holds its page rounded up to whole points
* whatever the magnification (the magnifications have no range): a page
* beyond the 32-bit integers, a negative one and one just below zero
gdi init 6 4 255 255 255
gdi line 10000 1000 20000 5000
gdi end
foreach o in "xmag(100)" "xmag(50) ymag(33)" "mag(1000000000)" "xmag(1000000000) orientation(landscape)" "xmag(-100)" "mag(-1) xmag(1) ymag(1)" {
  translate @Graph b.eps, `o' replace
  shell grep -a "BoundingBox" b.eps | tr -d "\r"
}
