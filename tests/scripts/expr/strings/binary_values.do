* Binary values (here with NUL bytes) give binary results that keep their
* NUL bytes; each line shows whether a result is binary and its bytes. The
* macros hold expressions: a macro's text cannot hold a NUL byte.
local z uchar(0)
local bin ("a" + uchar(0) + "b")
display _strisbinary(`bin') " " _stristext(`bin') " " _strisbinary("ab") " " _stristext("ab") " " length(`bin') " " tobytes(`bin')
* the byte functions
display _strisbinary(substr(`bin', 2, 2)) " " tobytes(substr(`bin', 2, 2)) " " _strisbinary(substr(`bin', 9, 1)) " " tobytes(upper(`bin')) " " tobytes(reverse(`bin'))
display _strisbinary(rtrim(`z' + "  ")) " " tobytes(rtrim(`z' + "  ")) " " _strisbinary(substr(`z' + "  ", 2, .)) " " _strisbinary(rtrim(substr(`z' + "  ", 2, .))) " " length(rtrim(substr(`z' + "  ", 2, .)))
display tobytes(itrim(" " + `z' + "  x ")) " " tobytes(ltrim("  " + `z')) " " tobytes(proper("ab" + `z' + "cd")) " " _strisbinary(lower(`bin'))
display _strisbinary(subinstr("ab", "b", `z', .)) " " tobytes(subinstr(`bin', "a", "x", .)) " " _strisbinary(subinstr(`bin', "q", "x", .)) " " tobytes(word("x" + `z' + " y", 1)) " " _strisbinary(word("x" + `z' + " y", 3))
display tobytes(plural(2, `bin')) " " tobytes(plural(2, "box", "+" + `z')) " " _strisbinary((`bin' * 2)) " " tobytes((`bin' * 2)) " " _strisbinary((`bin' * 0))
set dp comma
display tobytes(strsubdp("1." + `z' + ".5"))
set dp period
display strpos(`bin', "b") " " strrpos(`bin', `z') " " wordcount("a" + `z' + " b") " " strlen(`bin') " " inlist(`bin', "a", `bin') " " strmatch(`bin', "a?b")
* soundex(), strtoname() and abbrev() read the text up to the first NUL
display soundex("Lee" + `z' + "ROBERT") " " strtoname("ab" + `z' + "cd") " " _strisbinary(strtoname("ab" + `z' + "cd")) " " abbrev("ab" + `z' + "cd", .)
* the Unicode functions
display _strisbinary(usubstr(`bin', 1, 3)) " " tobytes(usubstr(`bin' + uchar(233), 2, 3)) " " tobytes(ustrleft(`bin', 2)) " " tobytes(ustrright(`bin', 2)) " " tobytes(udsubstr(`bin', 1, 3))
display tobytes(ubsubstr(`bin', 2, 1)) " " tobytes(stringleftcol(`bin', 3)) " " tobytes(stringrightcol(`bin', 1)) " " _strisbinary(usubstr(`bin', 7, 1))
display udstrlen(`z' + "a") " " ustrlen(`z' + "a") " " ustrinvalidcnt(`z' + char(255)) " " tobytes(ustrtrim(" " + `z' + " ")) " " tobytes(ustrfix("a" + `z' + char(255)))
display tobytes(ustrreverse(`bin')) " " tobytes(ustrupper(`bin')) " " tobytes(ustrlower("A" + `z' + "B")) " " tobytes(ustrtitle("ab" + `z' + "cd")) " " _strisbinary(ustrupper(`bin'))
display tobytes(ustrnormalize("e" + `z' + uchar(769), "nfc")) " " _strisbinary(ustrnormalize(`bin', "nfd")) " " tobytes(ustrreplace(`bin', "a", "x", .)) " " _strisbinary(ustrreplace("ab", "b", `z', .))
display tobytes(ustrregexra(`bin', "[ab]", "-")) " " _strisbinary(ustrregexrf("ab", "b", "x")) " " ustrregexm(`bin', "a(.)b") " " tobytes(ustrregexs(1)) " " _strisbinary(ustrregexs(1))
display ustrtohex(`bin') " " ustrpos(`bin', "b") " " tobytes(ustrfrom(`bin', "latin1", 1)) " " _strisbinary(ustrto(`bin', "latin1", 1)) " " tobytes(ustrword("a" + `z' + " b", 1))
* text results whatever the argument
display _strisbinary(ustrtoname(`bin')) " " _strisbinary(tobytes(`bin')) " " _strisbinary(printablebytes(`bin')) " " printablebytes(`bin') " [" geturi(`bin') "] " _strisbinary(kmcl2txt(`bin'))
