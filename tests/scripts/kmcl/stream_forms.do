* The output stream as a user reaches it through display: each case is a
* program, so that its writes follow one another with no command echo in
* between. Directives split over writes, unknown, nested and unclosed;
* lines wrapped by display columns (wide characters, bytes that are no
* UTF-8); paragraphs; the as-is and old-style help modes; tabs.
set linesize 79
program split_writes
    * The header and a directive, each cut over two writes.
    display "{km" _continue
    display "cl}"
    display "hello"
    display "{" _continue
    display "txt}x"
    display "{bf:ab" _continue
    display "c}"
    * A directive still open when the line ends shows as written from its
    * brace; so does one that the interpreter does not know.
    display "{bf:abc"
    display "{foo}x"
    display "{bf:{it:x}}y {bf:{it:x}"
    display "{} { } {bf:}x {bf }x }"
    * A header in the middle of a write is an unknown directive.
    display "{kmcl}x"
end
split_writes
program long_directive
    * Held over writes it closes within 1,024 bytes; a longer one shows as
    * written, its text included.
    local x = 900*"x"
    display "{bf:`x'" _continue
    display "}end"
    local x = 1100*"y"
    display "{bf:`x'" _continue
    display "}end"
end
set linesize 255
long_directive
set linesize 40
program wide
    * Display columns decide the wrap: one for a byte that is no UTF-8
    * (233 alone), two for a character from U+2E80 (but U+FFFD).
    display _dup(45) char(233)
    display _dup(45) "é"
    display _dup(30) "é" char(233) _dup(20) "é"
    display "a" _dup(25) "中"
    display _dup(45) ustrunescape("\ufffd")
end
wide
set linesize 255
program widest
    * A line of 255 bytes at the widest line size, and one that would need
    * more bytes than a line holds (two-byte characters).
    display _dup(255) "w"
    display _dup(300) "é"
end
widest
set linesize 79
program paragraphs
    * Two blanks after a sentence's end stay two, one stays one; a full stop
    * at the end of a source line gets two; a word cut over writes is one
    * word; a blank line ends the paragraph with one empty line.
    display "{p}one.  two. three"
    display "four."
    display "five six?  seven!  eight:  nine {bf:pre}fix"
    display ""
    display "after the blank line"
    * {p_end} ends it without an empty line and takes its own line end.
    display "{p 2 4 0 40}aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj{p_end}"
    display "after p_end, back at the full width: " _dup(50) "z"
    * A tab is two blanks in a paragraph and a tab stop outside one.
    display "{p}a" char(9) "b{p_end}"
    display "a" char(9) "b" char(9) "c"
    * A word longer than the line is broken hard.
    display "{p 0 0 0 40}" 45*"q" " end{p_end}"
    * A directive still open when the paragraph ends shows as written, and
    * the paragraph's closing empty line follows.
    display "{p}para {bf:wo" _continue
    display "{kmcl}"
    display "next"
end
paragraphs
program modes
    * As-is: the line end after {asis} adds no line, braces are text, a
    * tab is kept.
    display "{asis}"
    display "{bf}a{b}" char(9) "t"
    display "{kmcl}"
    * Old-style help: lines are joined over writes, and a text of more
    * than 1,023 bytes is cut into lines of 1,023.
    display "{k6hlp}"
    display "part one " _continue
    display "part two {bf:kept}"
    local k = 1100*"k"
    display "`k'END"
    display "{kmcl}"
    display "{bf:{asis}}back in lines"
end
set linesize 255
modes
set linesize 79
program logs
    * Logs of both forms opened in the middle of a line and closed in the
    * middle of the output: the text log gets whole lines from the one it
    * was opened in, the markup log the markup written from then on.
    display "before " _continue
    quietly log using forms.kmcl, kmcl replace name(k)
    quietly log using forms.txt, text replace name(t)
    display "{res:mid}dle {hline 3} {c TLC}{c -}{c TRC}" _continue
    display " {bf:bold} {it:it} {ul:ul} {err:e}"
    display "{p 2 4}para one two three four five six seven eight nine ten eleven twelve thirteen fourteen{p_end}"
    display `"{browse "http://x":a link long enough to wrap over the end of the line width here and on}"'
    display "a" char(9) "b" _dup(90) "c"
    display "{asis}{bf}x{b}"
    display "{kmcl}"
    display "{k6hlp}"
    display "^old^ help"
    display "{kmcl}"
    display "{center:centred}"
    display "{right:right}"
    display _dup(30) "中" _dup(30) "é"
    display "{p}one.  two"
    display "three"
    display ""
    display "last whole line"
    display "open at the close of the text log " _continue
    quietly log close t
    display "and after it"
    quietly log close k
end
logs
* The markup log translated back to text holds what the text log holds,
* and the line before the markup log was opened whole.
translator set kmcl2txt header off
translator set kmcl2txt logo off
translator set kmcl2txt lmargin 0
translator set kmcl2txt linesize 79
translate forms.kmcl forms_back.txt, replace translator(kmcl2txt)
