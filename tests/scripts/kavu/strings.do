* Kavu string built-ins: byte strings, tokens, regular expressions and
* patterns, numbers as text, Unicode text by characters, columns and bytes,
* case and locales, words, normalisation, collation, code pages, file
* conversion, locale lists and file identity. Case mapping, normalisation,
* lengths, UTF-16 positions, reversal and regular-expression captures of a
* table of texts are checked against Python (strings.inc,
* tests/ref/kbi_strings_ref.py).
quietly include strings.inc
kavu
/* byte strings */
substr("abcdef", -3, .), substr("abcdef", 2, 2), substr("abcdef", -3)
substr("abcdef", 7, 1) + substr("abcdef", 0, 1) + substr("abcdef", 1, -1) + substr("abcdef", 1, 0) == ""
substr("abcdef", (1, 3, 5))
substr(("ab" \ "cd"), (1, 2))
strlen(("", "abc" \ "a" + char(0) + "b", uchar(233)))
char((65, 66, 300, 67)), char((-1, 65)), char((65, ., 66))
ascii("AB" + char(0))
rows(ascii("")), cols(ascii(""))
strpos("banana", "an"), strpos("banana", ""), strpos("", "a"), strrpos("banana", "a"), strrpos("banana", "x")
indexnot("aab", "a"), indexnot("aaa", "a"), indexnot("", "a"), indexnot("ab", "")
_strpos_start("abcabc", "bc", 3), _strpos_start("abcabc", "bc", 0), _strpos_start("abc", "", 9), _strpos_start("abc", "c", .)
/* an empty needle is found at 1 from any start: past the end, missing, below 1; in an empty text at 0 */
_strpos_start("banana", "", 7), _strpos_start("banana", "", 6), _strpos_start("banana", "", .), _strpos_start("banana", "", -3), _strpos_start(("banana", ""), ("", ""), 99)
strlower("AbC" + uchar(201)), strupper("abc" + uchar(233))
"[" + strltrim("  a b  ") + "][" + strrtrim("  a b  ") + "][" + strtrim("  a b  ") + "][" + stritrim("  a   b  ") + "]"
strreverse("abc")
ascii(strreverse(uchar(233)))
strproper("mary-jo o'brien 2nd"), strproper("ABC DEF")
s = "abcdef"
_substr(s, "XY", 5)
s
_substr(s, "XYZ", 5)
s
_substr(s, "", 99)
bufsub(s, 5, "123")
s
bufsub(s, 0, "zz")
bufsub(s, 7, "zz")
s
bufsub(s, 1, 5)
/* tokens */
tokens("a b c")
tokens("a, b", ",")
tokens("  a  b ")
tokens("a b,c", ",")
tokens(`"x "b c" y"')
tokens("x `" + `"""' + "a " + `"""' + "q" + `"""' + "'" + " y")
tokens(`"x "open"')
tokens("x " + char(34) + "open and more")
tokens("x `" + char(34) + "open")
tokens("a<=b", "<=")
cols(tokens("")), cols(tokens("   "))
/* regular expressions and patterns */
regexm("ab12", "([a-z]+)([0-9]+)")
regexs(0), regexs(1), regexs(2)
regexs()
regexs(10)
regexs(101)
regexs(110)
regexm(("x1" \ "y2"), "([a-z])")
regexs(1)
regexr("a1b2", "[0-9]", "#"), regexr("abc", "z", "#"), regexr("abc", "b", "")
regexs(0)
strmatch("abc", "a*"), strmatch("abc", "a?"), strmatch(uchar(233) + "b", "?b"), strmatch("a*", "a\*"), strmatch("ab", "a\*")
strmatch("abc", ("a*" \ "b*"))
subinstr("a a a", "a", "b", 2), subinstr("a a a", "a", "b", 0), subinstr("a a a", "a", "b", -1)
subinstr("a a a", "a", "b", .), subinstr("a a a", "a", "b", 1e10), subinstr("a a a", "a", "b")
subinstr("abc", "", "x")
subinstr(("aa", "ab"), "a", ("1" \ "2"))
subinword("a ab a", "a", "x"), subinword("a a", "a", "b ", 1), subinword("aa", "a", "x")
abbrev("abcdefghij", 5), abbrev("abcdefghij", .), abbrev("", 5), abbrev("abc", 10)
soundex("Robert"), soundex("Rupert"), soundex("Ashcraft"), soundex_nara("Ashcraft"), soundex("123")
strtoname("1st place"), strtoname("1st place", 0), strtoname("1st place", 256), strtoname("1st place", .), strtoname("a-b.c")
strlen(strtoname("abcdefghijabcdefghijabcdefghijabcdefghij")), strlen(strtoname("1bcdefghijabcdefghijabcdefghijab"))
/* numbers as text */
x = .
_strtoreal((" 12 ", "abc", "", ".b"), x)
x
b = " "
for (i = 1; i <= 9; i++) b = b + b
d = "1"
for (i = 1; i <= 9; i++) d = d + d
_strtoreal(("1e3" \ "+1.8000000000000X+000" \ ".zz" \ "1" + substr(b, 1, 499) \ substr(d, 1, 500) \ substr(d, 1, 501)), x)
x
strofreal(1234.5), strofreal(.), strofreal(.a), strofreal(1e20), strofreal(-0.5)
"[" + strofreal(3, "%-8.2f") + "]", "[" + strofreal(3, "%9s") + "]", "[" + strofreal(3, "%~9.2f") + "]"
strofreal((1, 2.5), ("%5.1f" \ "%5.2f"))
strofreal(0, "%td")
fmtwidth(("%10.0g", "%-20s", "10.0g", "%td", "%9,2f"))
end
set dp comma
kavu: strofreal(1.5), strofreal(1.5, "%9,2f"), strofreal(1.5, "%9.2f")
display 1.5
set dp period
kavu
/* Unicode lengths, trimming and escapes */
bad = "a" + char(255) + "b"
odd = (bad, char(228) + char(184), char(192) + char(128), char(248) + char(128) + char(128) + char(128) + char(128))
ustrlen(odd) \ ustrinvalidcnt(odd)
rows(ustrlen(J(0, 3, ""))), cols(ustrlen(J(0, 3, "")))
all(ustrlen(T) :== T_len)
"[" + ustrtrim(uchar(12288) + uchar(160) + " x " + char(10)) + "][" + ustrltrim("  x ") + "][" + ustrrtrim("  x ") + "]"
ustrtrim("   ") == "", ascii(ustrltrim(char(255) + " a"))
ascii(ustrfix(bad)), ascii(ustrfix(bad, "")), ascii(ustrfix(bad, "?!")), ascii(ustrfix(bad, uchar(128512)))
ustrfix(char(255), "") == "", ustrfix("ok") == "ok"
ustrunescape("\u00e9") == uchar(233), ustrunescape("\x{1F600}") == uchar(128512), ustrunescape("\u00e") == ""
ustrunescape("\\")
ascii(ustrunescape("a\tb\x41\101"))
ascii(ustrunescape(uchar(233)))
e = "\u00e9"
for (i = 1; i <= 10; i++) e = e + e
strlen(ustrunescape(substr(e, 1, 6138))), strlen(ustrunescape(substr(e, 1, 6144)))
ustrtohex("Ab"), ustrtohex("Ab", 2), ustrtohex("Ab", 3) + ustrtohex("Ab", 0) + ustrtohex("Ab", .), ustrtohex(uchar(128512)), ustrtohex(bad)
a = "a"
for (i = 1; i <= 8; i++) a = a + a
strlen(a), strlen(ustrtohex(a))
/* case and locale parts */
all(ustrupper(T) :== T_upper), all(ustrlower(T) :== T_lower), all(ustrupper(T, "") :== ustrupper(T))
ascii(ustrupper("i", "tr"))
ustrupper("i", "en"), ustrlower(uchar(304), "tr"), ustrtitle("hello wORLD")
ascii(ustrupper(bad))
ustrupper("abc", a) == ""
ustrupper("abc", 1)
ustrupper("abc", ("en" \ "tr"))
_get_country("en_US"), _get_country("de"), _get_language("en_US"), _get_ISO3_country("en_US"), _get_ISO3_language("de_CH")
_get_country("") + _get_language("") + _get_ISO3_country("") + _get_ISO3_language("") == ""
/* character positions */
usubstr("h" + uchar(233) + "llo", 2, 3) == uchar(233) + "ll", usubstr(bad, 2, 1) == char(255)
usubstr("h" + uchar(233) + "llo", -3, 2), usubstr("h" + uchar(233) + "llo", 0, 2), usubstr("h" + uchar(233) + "llo", 6, 1), usubstr("hello", 1, .), usubstr("hello", ., 1)
usubstr(("abc", "def" \ "ghi", "jkl"), (1, 2 \ 3, 1), 1)
usubstr(("abc", "def" \ "ghi", "jkl"), (1 \ 2), 1)
ustrleft("h" + uchar(233) + "llo", 2) == "h" + uchar(233)
ustrright("hello", 2), ustrleft("hello", 10), ustrleft("hello", 0) + ustrleft("hello", -1), ustrleft("hello", .)
s = "a" + uchar(233)
byte_to_charlead(s, 3), byte_to_charend(s, 2), byteleftadj(s, 2), byteleftadj(s, 3)
byte_to_charlead(s, 4), byte_to_charend(s, 4), byteleftadj(s, 4), byteleftadj(s, .)
byte_to_charlead(s, 0), byte_to_charend(s, 0), byteleftadj(s, 0), byteleftadj("", 2)
byte_to_charlead(s, -2147483648), byte_to_charend(s, -2147483648), byteleftadj(s, -2147483648), byteleftadj(s, -1e300)
res = "old"
_stringabbrevatetocol("abcdefghijkl", -1, res, 100, 8, "~")
res
_stringabbrevatetocol("abcdefghijkl", -1, res, 100, 4, "~"), _stringabbrevatetocol("abcdefghijkl", -1, res, 3000, 8, "~")
res
_stringabbrevatetocol("abcdefghijkl", 99, res, 100, 8, "~")
res
_stringabbrevatetocol(uchar(20013) + "abcdefghij", -1, res, 100, 7, "~")
res
/* search, replacement and reversal */
ustrpos("abcabc", "bc"), ustrpos("abcabc", "bc", 3), ustrpos("abcabc", "bc", 6), ustrpos("abcabc", "bc", 0), ustrpos("abcabc", "bc", -5), ustrpos("abcabc", "")
ustrrpos("abcabc", "bc"), ustrrpos("abcabc", "bc", 5), ustrrpos("abcabc", "bc", 6), ustrrpos("abcabc", "bc", 0), ustrfindlast("abcabc", "bc"), ustrfindfirst("abcabc", "c")
ustrpos(uchar(128512) + "a", "a"), all(ustrpos(T, "t") :== T_pos)
usubinstr("aaaa", "aa", "b", 1), usubinstr("aaaa", "aa", "b", .), usubinstr("aaaa", "aa", "b", 0), usubinstr("aaaa", "aa", "b", -1), usubinstr("aaaa", "", "b", .)
ascii(usubinstr(bad, "x", "y", .))
all(ustrreverse(T) :== T_rev), ustrreverse("a" + uchar(241) + "b") == "b" + uchar(241) + "a"
ustrtohex(ustrreverse("e" + uchar(769)))
/* Unicode regular expressions */
ustrregexm("Hello", "h"), ustrregexm("Hello", "h", 1), ustrregexm("Hello", "h", .), ustrregexm("abc", "b"), ustrregexm("abc", "(")
ustrregexs(0) == ""
ustrregexm("ab12", "([a-z]+)([0-9]+)")
ustrregexs(0), ustrregexs(1), ustrregexs(2), ustrregexs(3) + ustrregexs(-1) + ustrregexs(.), ustrregexs(-0.5)
ustrregexs((1, 2))
ustrregexm(("x1" \ "y2"), "([a-z])")
ustrregexs(1)
ustrregexrf("a1b2", "[0-9]", "#"), ustrregexs(0)
ustrregexra("a1b2", "[0-9]", "#")
ustrregexs(0) == ""
ustrregexra("a1b2", "[0-9]", "<$0>")
ustrregexra("a1b2", "[0-9]", "$3") == ""
ustrregexm(("a", "b" \ "c", "d"), ("a" \ "b"))
all(ustrregexm(T, "(\w+) (.*)") :== T_m)
all(ustrregexra(T, "[aeiou]", "#") :== T_ra)
/* words and normalisation */
ustrwordcount(""), ustrwordcount("   "), ustrwordcount("word."), ustrwordcnt("one two three")
ustrword("one two three", -1), ustrword("one two three", 4) + ustrword("one two three", 0) + ustrword("one two three", .), ustrword("one two three", 2)
ustrword(("a b", "c d"), (1, 2))
all(ustrnormalize(T, "nfc") :== T_nfc), all(ustrnormalize(T, "nfd") :== T_nfd), all(ustrnormalize(T, "nfkc") :== T_nfkc), all(ustrnormalize(T, "nfkd") :== T_nfkd)
ustrnormalize(uchar(233), "NFC") == "", ustrnormalize(("A", uchar(8491)), ("nfkcc", "nfd")) == ("a", "A" + uchar(778))
/* collation and sort keys */
ustrcompare("a", "a"), ustrcompare("a", "b"), ustrcompare("b", "a")
ustrcompare(("a", "c" \ "b", "d"), "b")
ustrcompareex("a", uchar(193), "en", 1, -1, -1, -1, -1, -1, -1), ustrcompare("a", uchar(193), "en")
ustrcompareex("x10", "x9", "en", -1, -1, -1, -1, 1, -1, -1), ustrcompare("x10", "x9", "en")
ustrcompareex("a b", "ab", "en", 3, -1, -1, -1, -1, 1, -1), ustrcompareex("a b", "ab", "en", -1, -1, -1, -1, -1, -1, -1) == ustrcompare("a b", "ab", "en")
ustrcompareex("a", "A", "en", 2, -1, -1, -1, -1, -1, -1), ustrcompareex("a", "A", "en", ., ., ., ., ., ., .)
k1 = ustrsortkey("apple", "en")
k2 = ustrsortkey("Banana", "en")
k3 = ustrsortkey(uchar(225) + "pple", "en")
(k1 < k2) == (ustrcompare("apple", "Banana", "en") < 0), (k1 < k3) == (ustrcompare("apple", uchar(225) + "pple", "en") < 0), (k3 < k2) == (ustrcompare(uchar(225) + "pple", "Banana", "en") < 0)
rowsum(ascii(k1) :== 0) >= 1, ustrsortkey("", "en") == ""
ustrsortkeyex("a", "en", 1, -1, -1, -1, -1, -1, -1) == ustrsortkeyex("A", "en", 1, -1, -1, -1, -1, -1, -1)
/* code pages */
isvalidconverter("utf-8"), isvalidconverter("no-such-encoding")
getaliases("no-such-encoding") == ""
rows(getconverter()) > 10, cols(getconverter())
ustrfrom("a" + char(233) + "b", "latin1", 1) == "a" + uchar(233) + "b"
ascii(ustrfrom("a" + char(255) + "b", "us-ascii", 1)), ustrfrom("a" + char(255) + "b", "us-ascii", 3) == ""
ustrfrom("a" + char(255) + "b", "us-ascii", 2), ustrfrom("a" + char(255) + "b", "us-ascii", 4)
ustrfrom("a" + char(255), "us-ascii", 0) == ustrfrom("a" + char(255), "us-ascii", 1), ustrfrom("a" + char(255), "us-ascii", .) == ustrfrom("a" + char(255), "us-ascii", 1)
ustrto("a" + uchar(233) + "b", "us-ascii", 3) == ""
ustrto("a" + uchar(233) + "b", "us-ascii", 4), ustrto("a" + uchar(233) + "b", "us-ascii", 2), ustrto(uchar(128512), "us-ascii", 4)
ascii(ustrto("a" + uchar(233), "latin1", 1)), ascii(ustrto("a", "utf-16le", 1))
bb = (1, 2, 3)
_ustrfromstop(("a", "b" + char(255)), "no-such-encoding", bb) == ("", "")
bb
_ustrfromstop(("a" \ "b" + char(255) + "c"), "us-ascii", bb)
bb
/* columns, bytes and single characters */
udstrlen(uchar(20013) + uchar(25991) + uchar(23383)), udstrlen(uchar(65533)), udstrlen(""), udstrlen(char(255)), all(udstrlen(T) :== T_cols)
udsubstr(uchar(20013) + uchar(25991) + "x", 1, 3) == uchar(20013), udsubstr(uchar(20013) + "x", 1, 1) == ""
udsubstr(("ab" \ "xyz"), -1, 1)
ascii(ubsubstr(uchar(233) + "b", 1, 1)), ubsubstr(uchar(233) + uchar(233), 1, 3) == uchar(233)
ubsubstr("abcdef", -2), ubsubstr("abcdef", -9), ubsubstr("abcdef", 2, -1)
ubsubstr("abc", (1 \ 2 \ 3)), ubsubstr("abc", (1 \ 2 \ 3), 1)
t = "h" + uchar(233) + "llo"
_usubstr(t, uchar(128512), 2)
t == "h" + uchar(128512) + "llo", ustrlen(t)
_usubstr(t, "xyz", 4)
t == "h" + uchar(128512) + "llo"
_usubstr(t, "", -5)
strlen(uchar(65)), uchar(0) + uchar(55296) + uchar(1114112) + uchar(-1) + uchar(.) == "", strlen(uchar(1114111)), strlen(uchar(2047)), strlen(uchar(2048))
ustrlastchar("") == "", ascii(ustrlastchar("a" + char(228) + char(184))), ascii(ustrlastchar("a" + char(128))), ustrlastchar("xy" + uchar(233)) == uchar(233)
isascii(("", "abc", uchar(233)))
ustrtoname("1st place"), ustrtoname("1st place", 0), ustrtoname("   "), ustrtoname("a" + uchar(233) + "-" + uchar(20013))
w = uchar(233)
for (i = 1; i <= 40; i++) w = w + uchar(233)
ustrtoname("") == "", ustrlen(ustrtoname(w))
/* locale lists and file identity */
l = getlocale(0)
cols(l), rows(l) > 50
select(l, rowsum(l :== "en"))
sum(icu_col_locale() :== "de") >= 1
g = getlangpackage()
cols(g), rows(select(g, rowsum(g :== "default")))
issamefile("strings.do", "./strings.do"), issamefile("strings.do", "strings.inc"), issamefile("strings.do", "nofile")
issamefile("~/strings.do", "strings.do"), issamefile("~/strings.do", "~/strings.inc")
end
* whole files: stop reports, substitute, skip, escapes, byte-order marks
kavu: ufileconv("strings.bad", "out1.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
hexdump out1.txt
kavu: ufileconv("strings.bad", "out2.txt", "utf-8", "utf-8", "substitute", "stop", "", 0, 0, 0)
hexdump out2.txt
kavu: ufileconv("strings.bad", "out3.txt", "utf-8", "utf-8", "skip", "stop", "", 0, 0, 0)
hexdump out3.txt
kavu: ufileconv("strings.lat", "out4.txt", "utf-8", "us-ascii", "stop", "stop", "", 0, 0, 0)
type out4.txt
kavu: ufileconv("strings.lat", "out5.txt", "utf-8", "us-ascii", "stop", "xmldecescape", "", 0, 0, 0)
type out5.txt
kavu: ufileconv("strings.utf", "out6.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 1, 0)
hexdump out6.txt
kavu: ufileconv("strings.utf", "out7.txt", "utf-8", "utf-16", "stop", "stop", "", 0, 1, 0)
hexdump out7.txt
kavu: ufileconv("strings.utf", "out8.txt", "utf-8", "latin1", "stop", "stop", "", 0, 1, 0)
hexdump out8.txt
kavu: ufileconv("strings.bom", "out9.txt", "utf-8", "utf-8", "stop", "stop", "", 0, -1, 0)
hexdump out9.txt
kavu: ufileconv("strings.emp", "out10.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 1, 0)
hexdump out10.txt
* a missing input: 603 and no output file
kavu: ufileconv("nosuchfile.txt", "out11.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
capture confirm file out11.txt
display _rc
* an empty name, input or output, is a file that cannot be opened
kavu: ufileconv("", "out11.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
kavu: ufileconv("strings.utf", "", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
* a leading ~ is the home folder on both sides
kavu: ufileconv("~/strings.utf", "~/out12.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
confirm file out12.txt
* a mistyped encoding or callback leaves an existing output file as it was
copy strings.utf keep.txt
kavu: ufileconv("strings.lat", "keep.txt", "utf-8", "no-such-encoding", "stop", "stop", "", 0, 0, 0)
kavu: ufileconv("strings.lat", "keep.txt", "utf-8", "latin1", "Stop", "stop", "", 0, 0, 0)
kavu: ufileconv("strings.lat", "keep.txt", "utf-8", "latin1", "stop", "badcallback", "", 0, 0, 0)
type keep.txt
* a file converted onto itself: replaced after success, untouched after a failure
copy strings.utf self.txt
kavu: ufileconv("self.txt", "self.txt", "utf-8", "latin1", "stop", "stop", "", 0, 0, 0)
hexdump self.txt
kavu: ufileconv("self.txt", "./self.txt", "utf-8", "latin1", "stop", "stop", "", 0, 0, 0)
hexdump self.txt
* argument checks
kavu: ufileconv("a", "b", "c", "d", "e", "f", 1, 0, 0, 0)
kavu: ufileconv("a", "b", "c", "d", "e", "f", "", (0, 0), 0, 0)
kavu: ufileconv("a", "b", "c", "d", "e", "f", "", 0, "x", 0)
