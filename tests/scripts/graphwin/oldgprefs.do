* the old graph preferences sheet: nothing on the terminal host
oldgprefs
display _rc
oldgprefs anything at all
display _rc
capture noisily oldgprefs
display _rc
