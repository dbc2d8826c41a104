* A KMCL log opened while output is going on starts with the header and the
* look of the output around it: colour, font, underlining and the mode with
* its paragraph indents, so that what follows shows in the log as it does
* in the Results. Each case opens a log inside a program (no command echo
* between the writes) and closes it again.
program attach_in
    args name kmcl
    display `"`kmcl'"' _continue
    quietly log using `name'.kmcl, kmcl replace name(`name')
    display "text"
    quietly log close `name'
end
* The first line of a paragraph: its own indent 4, then 8, margin 2.
attach_in para_first "{p 4 8 2}"
* A later line of the paragraph: 8 and 8.
attach_in para_later "{p 4 8 2}one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen"
* A paragraph whose first line has no indent.
attach_in para_hang "{p 0 4}"
attach_in asis "{asis}"
display "{kmcl}"
attach_in oldhelp "{k6hlp}"
display "{kmcl}"
attach_in bold "{bf}"
attach_in italic_ul "{it}{ul on}"
attach_in error "{err}"
display "{reset}back in lines"
