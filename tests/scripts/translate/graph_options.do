* options of the graph translators: orientation by its short forms for PDF
* as for PostScript; an on/off option given with empty parentheses is taken
* and leaves its switch as saved, in every graph format
gdi init 6 4 255 255 255
gdi linergb = 255 0 0
gdi penchange
gdi line 10000 1000 20000 5000
gdi end
foreach o in orientation(landscape) orient(l) ori(l) ori(p) or(l) {
  capture erase o.pdf
  capture noisily translate @Graph o.pdf, `o'
  display "`o' " _rc
  shell grep -a -c "/Rotate 90" o.pdf 2> /dev/null || true
}
translate @Graph o.ps, ori(l)
translate @Graph o.pdf, ori(x)
* empty parentheses: the file is written as without the option
foreach o in bgfill() ignorefont() clipstroke() {
  capture noisily translate @Graph e.svg, `o' replace
  display "`o' " _rc
  shell grep -c "<rect x=.0. y=.0." e.svg || true
}
translate @Graph e.svg, bgfill(off) replace
shell grep -c "<rect x=.0. y=.0." e.svg || true
foreach f in ps eps pdf {
  foreach o in logo() cmyk() korvafonts() usegphsize() {
    capture noisily translate @Graph e.`f', `o' replace
    display "`f' `o' " _rc
  }
}
translate @Graph e.eps, preview() replace
translate @Graph e.pdf, windowfont() autofont() replace
* another word is still refused
translate @Graph e.ps, logo(yes) replace
translate @Graph e.svg, nbsp(1) replace
