* doedit and projmanager on the terminal host: no do-file editor opens,
* the line is checked as the desktop program checks it.
capture noisily doedit
display _rc
capture noisily doedit analysis
display _rc
capture noisily doedit notes.txt
display _rc
capture noisily doedit using analysis
display _rc
capture noisily doedit http://example.com/analysis.do
display _rc
capture noisily doedit my-site://host/a
display _rc
capture noisily doedit x in 1
display _rc
capture noisily doedit x if 1
display _rc
capture noisily doedit x, replace
display _rc
capture noisily projmanager
display _rc
capture noisily projmanager https://example.com/p.krpr
display _rc
