* Graphs this program records with texts as long as their slots hold (a
* text of 5,291 bytes, a font name cut to 127) are translated and shown
* again, and saved from the window as they were: the readers take each
* text operand up to its slot, its terminating NUL included.
foreach n in 600 5291 {
    gdi init 6 4 255 255 255
    gdi text 1 2 `=substr("x" * `n', 1, `n')'
    gdi textfont = "`=substr("F" * 200, 1, 200)'"
    gdi text 1 3 after the font
    gdi end
    quietly _asis save slots`n', replace
    capture noisily translate slots`n'.gph slots`n'.svg, replace
    display "text of `n': translate " _rc
    capture noisily graph use slots`n'.gph
    display "text of `n': graph use " _rc
    quietly _asis save again`n', replace
    shell cmp slots`n'.gph again`n'.gph && echo "text of `n': saved again as it was"
}
