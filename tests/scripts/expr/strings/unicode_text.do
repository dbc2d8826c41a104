* Unicode string functions over multi-byte text: é (2 bytes), CJK wide
* characters (3 bytes, 2 columns), a combining mark, U+1F600 (4 bytes, two
* UTF-16 units) and the invalid byte FF.
local e = uchar(233)
local u = uchar(252)
local cjk = uchar(20013)
local cjk2 = uchar(25991)
local comb = uchar(769)
local smile = uchar(128512)
local bad = "a" + char(255) + "b"
* lengths and columns
display ustrlen("a`e'b") " " ustrlen("`cjk'`cjk2'") " " ustrlen("`smile'") " " ulength("e`comb'") " " ustrlen("`bad'") " " ustrlen("")
display ustrinvalidcnt("`bad'") " " ustrinvalidcnt("a`e'") " " ustrlen("a`e'" + char(255)) " " ustrinvalidcnt("a`e'" + char(255))
display udstrlen("`cjk'`cjk2'") " " udstrlen("a`e'") " " udstrlen("`bad'") " " udstrlen("`smile'") " " udstrlen(uchar(11903)) udstrlen(uchar(11904))
display "[" stringleftcol("`cjk'b", 1) "][" stringleftcol("`cjk'b", 2) "][" stringleftcol("ab", .) "][" stringleftcol("ab", 0) "]"
display "[" stringrightcol("`cjk'`cjk2'", 3) "][" stringrightcol("`cjk'`cjk2'", 4) "][" stringrightcol("`cjk'`cjk2'", 0) "][" stringrightcol("a`cjk'", 2) "]"
display stringcharidxofcol("`cjk'b", 1) " " stringcharidxofcol("`cjk'b", 2) " " stringcharidxofcol("`cjk'b", 3) " " stringcharidxofcol("`cjk'b", 4) " " stringcharidxofcol("`cjk'b", 0)
* byte positions in a + the three-byte ideograph
display byte_to_charlead("a`cjk'", 3) " " byte_to_charend("a`cjk'", 2) " " byteleftadj("a`cjk'", 3) " " byteleftadj("a`cjk'", 4) " " byteleftadj("a`cjk'", 9)
display byte_to_charlead("a`cjk'", 0) " " byte_to_charend("a`cjk'", 0) " " byteleftadj("a`cjk'", 0) " " byte_to_charlead("a`cjk'", 5) " " byteleftadj("`cjk'", 2)
display isascii("abc") " " isascii("") " " isascii("a`e'") " " uisletter("`e'x") " " uisletter("_a") " " uisletter(char(255))
display uisdigit(uchar(1633)) " " uisdigit("a") " " uisdigit(char(255)) " " uisdigit("") " " uisletter("`cjk'")
* substrings by characters, columns and bytes
local s4 = "a`e'b`u'"
display "[" usubstr("`s4'", 2, 2) "][" usubstr("`s4'", -1, 1) "][" usubstr("`s4'", 2, .) "][" usubstr("`s4'", 0, 1) "][" usubstr("`s4'", 5, 1) "][" usubstr("`s4'", -5, 1) "]"
display "[" usubstr("abcdef", -2, .) "][" usubstr("`smile'x`smile'", 2, 1) "][" usubstr("`s4'", 2, -1) "]"
display "[" ustrleft("`s4'", 3) "][" ustrright("`s4'", 2) "][" ustrright("`s4'", 10) "][" ustrright("`s4'", 0) "][" ustrleft("`s4'", .) "]"
display "[" udsubstr("a`cjk'b", 2, 1) "][" udsubstr("a`cjk'b", 2, 2) "][" udsubstr("a`cjk'b", 1, 3) "][" udsubstr("abc", 2, 1) "][" udsubstr("a`cjk'b", -1, 5) "]"
display "[" ubsubstr("a`cjk'b", 1, 2) "][" ubsubstr("a`cjk'b", 1, 4) "][" tobytes(ubsubstr("a`cjk'b", 2, 1)) "][" ubsubstr("a`cjk'b", 0, 3) "][" ubsubstr("a`cjk'b", -1, 1) "]"
* trimming of U+3000 and U+00A0; an invalid byte stops it
display "[" ustrtrim(uchar(12288) + "a b" + uchar(160)) "][" ustrltrim(uchar(12288) + "x ") "][" ustrrtrim(" x" + uchar(160)) "][" tobytes(ustrrtrim("a " + char(255))) "]"
* repair of the bytes 61 FF 62
display ustrtohex(ustrfix("`bad'")) " [" ustrfix("`bad'", "") "][" ustrfix("`bad'", "?") "] " ustrtohex(ustrfix("`bad'", "`smile'")) " " ustrtohex(ustrfix("`bad'", "`e'x"))
* reversal by code points: the combining mark comes first
display ustrtohex(ustrreverse("a`comb'")) " " ustrreverse("abc") " " ustrtohex(ustrreverse("x`smile'")) " " ustrtohex(ustrreverse("`bad'"))
* escapes both ways
display ustrtohex("a`e'`smile'") " " ustrtohex("a`e'`smile'", 2) " [" ustrtohex("a`e'`smile'", 4) "] " ustrtohex("a`e'`smile'", -3)
display ustrtohex("a`e'`smile'", .) " " length(ustrtohex(300 * "a")) " " ustrtohex("`bad'")
display "[" ustrunescape("\u00e9") "][" ustrunescape("\x41\x{1F600}") "][" ustrunescape("\u00") "][" ustrtohex(ustrunescape("`e'")) "][" ustrunescape("\U0001F600") "]"
display "[" tobytes(ustrunescape("a\tb")) "][" ustrunescape("\101\x") "][" ustrtohex(ustrunescape("\uD83D\uDE00")) "][" ustrunescape("\uD83D") "]"
display tobytes(uchar(8364)) " " tobytes(uchar(0)) " " _strisbinary(uchar(0)) " [" uchar(55296) uchar(1114112) uchar(-1) uchar(.) "] " uchar(65)
* byte dumps
display tobytes("`e'") " " tobytes("`e'", 1) " " tobytes("a", .) " " tobytes("a", 0) " " length(tobytes(250 * "a"))
display printablebytes(char(9) + "A`e'") " " length(printablebytes(600 * char(1))) " " substr(printablebytes(600 * char(1)), -6, .) " " length(printablebytes(511 * char(1)))
* names
display ustrtoname("1st place") " " ustrtoname("1st place", 0) " " length(ustrtoname(40 * "a")) " [" ustrtoname("") "] " ustrtoname("a`e'-b") " " ustrtoname("`cjk'`cjk2' x")
* code pages in the four error modes
display ustrfrom(char(233) + "A", "latin1", 1) " [" ustrfrom("x", "nosuchcp", 1) "] " ustrtohex(ustrfrom("A" + char(255), "utf-8", 1))
display "[" ustrfrom("A" + char(255), "utf-8", 2) "][" ustrfrom("A" + char(255), "utf-8", 3) "][" ustrfrom("A" + char(255), "utf-8", 4) "][" ustrfrom("A" + char(255), "utf-8", .) "]"
display tobytes(ustrto("`e'" + uchar(8364), "latin1", 1)) " " tobytes(ustrto("`e'" + uchar(8364), "latin1", 2)) " [" ustrto("`e'" + uchar(8364), "latin1", 3) "] " tobytes(ustrto("`e'" + uchar(8364), "latin1", 4))
display ustrto("`smile'", "ascii", 4) " " tobytes(ustrto("`bad'", "latin1", 1)) " " _strisbinary(ustrto("ab", "utf-16be", 1)) " " tobytes(ustrto("A", "utf-16be", 1))
