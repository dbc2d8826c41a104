* a text is written into PostScript as it was given, whatever it says: the
* names of the colour procedures in a label stay as typed, in plain and in
* KMCL text, with and without cmyk, in PostScript and EPS (the procedures
* themselves still take the form of the colour model)
gdi init 6 4 255 255 255
gdi textchange
gdi text 1000 1000 Slcmyk setcmykcolor
gdi exttext 1000 2000 {bf:Stcmyk setcmykcolor} Sscmyk setcmykcolor
gdi end
foreach o in "cmyk(off)" "cmyk(on)" {
  foreach f in ps eps {
    translate @Graph t.`f', `o' replace
    shell grep -a "Stxtl" t.`f' | grep -v "^/Stxtl" | tr -d "\r"
    shell grep -a -c "^.Slrgb setrgbcolor" t.`f'
  }
}
