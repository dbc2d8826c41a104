* The locale-sensitive Unicode functions: case, title case, normal forms,
* words, collation and sort keys. The function locale is set first.
set locale_functions en
display c(locale_functions)
local e = uchar(233)
local comb = uchar(769)
local E = uchar(201)
* case mapping by locale: one character may become several
display ustrupper("stra" + uchar(223) + "e") " " ustrlower("STRASSE") " " ustrupper("i", "tr") " " ustrupper("i", "en") " " ustrlower("I", "tr") " " ustrlower("I", "en")
display ustrupper("r`e'sum`e'") " " ulower("`E'COLE") " " uupper("x", "") " [" ustrupper("") "] " ustrtohex(ustrupper("a" + char(255) + "b"))
display ustrtitle("the quick BROWN fox") " " ustrtitle("hello wORLD", "en") " " ustrtitle("istanbul ili", "tr") " " ustrtitle("o'neil mary-jo")
* the five normal forms
display (ustrnormalize("e`comb'", "nfc") == "`e'") " " ustrtohex(ustrnormalize("`e'", "nfd")) " " ustrnormalize(uchar(64257), "nfkc") " " ustrtohex(ustrnormalize(uchar(64257), "nfkd"))
display ustrnormalize(uchar(8555), "nfkcc") " " ustrnormalize("ABC", "nfkcc") " [" ustrnormalize("`e'", "NFC") "][" ustrnormalize("`e'", "nfx") "] " ustrtohex(ustrnormalize(uchar(8491), "nfc"))
* words: punctuation marks are words of their own
display ustrwordcount("Hello, world!") " " ustrwordcount("") " " ustrwordcount("   ") " " ustrwordcnt("one, two") " " ustrwordcount("a" + uchar(160) + "b", "en")
display ustrword("Hello, world!", 1) " " ustrword("Hello, world!", 2) " " ustrword("Hello, world!", 3) " " ustrword("Hello, world!", -1) " [" ustrword("Hello, world!", 5) "][" ustrword("Hello, world!", 0) "][" ustrword("Hello, world!", .) "]"
display ustrword("one, two", 2, "en") " " ustrword("one, two", -1, "en") " " ustrword("  x  ", 1)
display "[" (wordbreaklocale("en", 1) != "") "][" wordbreaklocale("en", 0) "][" wordbreaklocale("en", 3) "][" wordbreaklocale("en", .) "]"
* collation: letters before case, accents second
display ustrcompare("a", "B") " " ustrcompare("a", "B", "en") " " ("a" < "B") " " ustrcompare("resume", "r`e'sum`e'") " " ustrcompare("x", "x") " " ustrcompare("", "")
display ustrcompare("b", "a") " " ustrcompare("a", "b", "") " " ustrcompare("a", "A", "sv")
* collation options: strength, case first, numeric, alternate
display ustrcompareex("resume", "R`e'sum`e'", "en", 1, -1, -1, -1, -1, -1, -1) " " ustrcompareex("resume", "R`e'sum`e'", "en", 3, -1, -1, -1, -1, -1, -1) " " ustrcompareex("resume", "r`e'sume", "en", 2, -1, -1, -1, -1, -1, -1)
display ustrcompareex("item10", "item9", "en", -1, -1, -1, -1, 1, -1, -1) " " ustrcompareex("item10", "item9", "en", -1, -1, -1, -1, 0, -1, -1)
display ustrcompareex("a-b", "ab", "en", 3, -1, -1, -1, -1, 1, -1) " " ustrcompareex("a-b", "ab", "en", 3, -1, -1, -1, -1, 0, -1) " " ustrcompareex("a b", "ab", "en", -1, -1, -1, -1, -1, 1, -1)
display ustrcompareex("a", "A", "en", -1, 1, -1, -1, -1, -1, -1) " " ustrcompareex("a", "A", "en", -1, 2, -1, -1, -1, -1, -1) " " ustrcompareex("a", "B", "en", -1, -1, -1, -1, -1, -1, -1)
display ustrcompareex("a", "A", "en", 1, -1, -1, -1, -1, -1, -1) " " ustrcompareex("a", "A", "en", 1, -1, 1, -1, -1, -1, -1)
* a locale that cannot be canonicalised (over 156 bytes) is a failure, -1001
display ustrcompare("a", "b", 200 * "x") " " ustrcompareex("a", "B", 200 * "x", 1, -1, -1, -1, -1, -1, -1) " [" ustrsortkey("a", 200 * "x") "] " ustrcompare("a", "b", "en")
* sort keys order as ustrcompare() does
display (ustrsortkey("a") < ustrsortkey("B")) " " (ustrsortkey("resume") < ustrsortkey("r`e'sum`e'")) " " (ustrsortkey("item9", "en") < ustrsortkey("item10", "en")) " " (ustrsortkey("x") == ustrsortkey("x"))
display (ustrsortkeyex("item10", "en", -1, -1, -1, -1, 1, -1, -1) > ustrsortkeyex("item9", "en", -1, -1, -1, -1, 1, -1, -1)) " " (ustrsortkeyex("a", "en", 1, -1, -1, -1, -1, -1, -1) == ustrsortkeyex("A", "en", 1, -1, -1, -1, -1, -1, -1))
* the collator's version and locales
display ustrregexm(collatorversion("en"), "^[0-9]+(\.[0-9]+){1,3}$") " " collatorlocale("en", 1) " " collatorlocale("fr_CA", 1) " [" collatorlocale("en", 0) "][" collatorlocale("en", 3) "][" collatorversion(200 * "x") "]"
