* ufileconv() reports the byte offset in the input file at which the
* offending character began, also for a character whose bytes straddle the
* 4,096-byte slices the file is read in, for the characters after it, and
* for a character whose units straddle the 4,095-unit pieces that a slice
* is decoded in; each escaping action writes its own style of escape.
* Every position is known from how the file is made: each case writes a
* prefix, the character and a suffix, and the position expected is the
* prefix's length in bytes.
kavu
void mk(string scalar f, string scalar s)
{
    real scalar h
    h = fopen(f, "w")
    fwrite(h, s)
    fclose(h)
}
string scalar content(string scalar f)
{
    real scalar h
    string scalar s
    h = fopen(f, "r")
    s = fread(h, 100000)
    fclose(h)
    return(s)
}
e = char((195, 169))
euro = char((226, 130, 172))
grin = char((240, 159, 152, 128))
k = 0
/* the output's stop: é, € or U+1F600 that the target cannot hold */
void out_stop(string scalar pre, string scalar ch, string scalar enc, real scalar want)
{
    external real scalar k
    string scalar f
    k = k + 1
    f = "o" + strofreal(k)
    mk(f + ".in", pre + ch + "zz")
    printf("{txt}case %g: expect position %g\n", k, want)
    ufileconv(f + ".in", f + ".out", "utf-8", enc, "stop", "stop", "", 0, 0, 0)
}
out_stop("a" * 10, e, "us-ascii", 10)
out_stop("a" * 4094, e, "us-ascii", 4094)
out_stop("a" * 4095, e, "us-ascii", 4095)
out_stop("a" * 4096, e, "us-ascii", 4096)
out_stop("a" * 4094, euro, "us-ascii", 4094)
out_stop("a" * 4095, euro, "us-ascii", 4095)
out_stop("a" * 4093, grin, "latin1", 4093)
out_stop("a" * 4095, grin, "latin1", 4095)
out_stop("a" * 4095 + e + "bbb", euro, "latin1", 4100)
out_stop("a" * 4094 + euro + "b", char((196, 129)), "windows-1252", 4098)
out_stop("a" * 8191 + e + "b" * 7, euro, "latin1", 8200)
/* the input's escape makes a slice yield more units than it has bytes:
   the lead of U+1F600 is the last unit a piece holds, its trail the first
   of the next */
mk("p.in", char(255) * 1023 + "aa" + grin + "zz")
printf("{txt}expect position 1025\n")
ufileconv("p.in", "p.out", "utf-8", "us-ascii", "escape", "stop", "", 0, 0, 0)
/* a leading byte-order mark removed still counts in the input */
mk("m.in", char((239, 187, 191)) + "a" * 4092 + e + "zz")
printf("{txt}expect position 4095\n")
ufileconv("m.in", "m.out", "utf-8", "us-ascii", "stop", "stop", "", 0, -1, 0)
/* the input's stop: a sequence that is not UTF-8 */
void in_stop(string scalar pre, string scalar bad, real scalar want)
{
    external real scalar k
    string scalar f
    k = k + 1
    f = "i" + strofreal(k)
    mk(f + ".in", pre + bad)
    printf("{txt}case %g: expect position %g\n", k, want)
    ufileconv(f + ".in", f + ".out", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0)
}
in_stop("a" * 4095, char(195) + "z", 4095)
in_stop("a" * 4094, char((226, 130)) + "z", 4094)
in_stop("a" * 4095, char(195), 4095)
in_stop("a" * 4095 + e + "b", char(255), 4098)
/* every action of the table on both sides: x, then é that us-ascii cannot
   hold, or the byte FF that is not UTF-8 */
mk("e.in", "x" + e)
mk("b.in", "x" + char(255))
acts = ("stop", "substitute", "skip", "escape", "icuescape", "javaescape", "cescape", "xmlhexescape", "xmldecescape", "unicodeescape")
for (i = 2; i <= cols(acts); i++) {
    rc = ufileconv("e.in", "e" + strofreal(i) + ".out", "utf-8", "us-ascii", "stop", acts[i], "", 0, 0, 0)
    rb = ufileconv("b.in", "b" + strofreal(i) + ".out", "utf-8", "utf-8", acts[i], "stop", "", 0, 0, 0)
    printf("{txt}%-14s %g [%s]  %g [%s]\n", acts[i], rc, content("e" + strofreal(i) + ".out"), rb, content("b" + strofreal(i) + ".out"))
}
ascii(content("e2.out")), ascii(content("b2.out"))
end
