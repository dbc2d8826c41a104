* Texts with characters of more than one byte: the second cell of a
* listing's row starts in the same column whatever the first value holds.
translator set Graph2ps fontface "Ärial Ünicode"
translator query Graph2ps
translator set Graph2svg fontface "Ärial"
translator query Graph2svg
gprefs set window fontface "Ärial Ünicode"
gprefs query window
