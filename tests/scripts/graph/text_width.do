* The width that _length gives graph text, in units of the font size: with
* the extended graph text on, a measurement in the graph window's fonts
* (bold and italic faces, superscripts and subscripts at their smaller
* height, a change of face to krMono, a symbol, a named character, an empty
* text); with UseConsoleFontLength on, or graphexttext off, the built-in
* estimate. Each row shows its number, the width, and whether the width
* equals the one read from the font files (text_width.values).
quietly run text_width.values
program define textwidth
    args k text
    local w : _length "`text'"
    display %2.0f `k' %12.6f `w' %3.0f reldif(`w', ref_width[1, `k']) < 1e-9
end
textwidth 1 "Mean"
textwidth 2 "{bf:Mean}"
textwidth 3 "{it:Mean}"
textwidth 4 "{bf:x{sup:2}}"
textwidth 5 "x{sup:2}"
textwidth 6 "H{sub:2}O"
textwidth 7 "Mean {krMono:size}"
textwidth 8 "{&alpha}"
textwidth 9 "caf{c e'}"
textwidth 10 ""
textwidth 11 "{krSerif:size}"
textwidth 12 "{krSerif:{it:size}}"
set UseConsoleFontLength on
textwidth 13 "Mean"
set UseConsoleFontLength off
set graphexttext off
textwidth 14 "{bf:Mean}"
set graphexttext on
* The base face is the window's font face; a face that is not installed
* falls back to the face that every machine has.
gprefs set window fontface "DejaVu Serif"
textwidth 15 "Mean"
gprefs set window fontface "No Such Face"
textwidth 16 "Mean"
gprefs set window fontface "Arial"
* The measurement is not the estimate: a bold text is wider than its plain
* one, and a monospaced face than the proportional one.
local plain : _length "Mean iii"
local bold : _length "{bf:Mean iii}"
local mono : _length "{krMono:Mean iii}"
display `bold' > `plain', `mono' > `plain'
