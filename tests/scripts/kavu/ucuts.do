* Character counts, substrings, escapes, repairs, trims, byte positions,
* UTF-16 searches, replacement and reversal of a table of hostile texts
* (every kind of ill-formed UTF-8, four-byte characters, blanks of every
* kind) at zero, negative, past-the-end and missing positions, against the
* values of tests/ref/kbi_ucuts_ref.py (ucuts.inc). Each line gives the
* number of elements that differ from the reference, then the texts (rows
* of S) where they differ.
quietly include ucuts.inc
kavu
void differ(string scalar what, R, E)
{
	real colvector bad
	real scalar i
	bad = rowsum(R :!= E)
	printf("%s: %g differ", what, sum(bad))
	for (i = 1; i <= rows(bad); i++) if (bad[i]) printf(" %g", i)
	printf("\n")
}
n = rows(S)
differ("ustrlen and ustrinvalidcnt", (ustrlen(S), ustrinvalidcnt(S)), E_len)
for (j = 1; j <= cols(N2); j++) {
	R = J(n, cols(N1), "")
	for (k = 1; k <= cols(N1); k++) R[., k] = usubstr(S, N1[k], N2[j])
	differ("usubstr, length " + strofreal(N2[j]), R, *findexternal("E_sub" + strofreal(j)))
}
R = J(n, cols(N1), "")
for (k = 1; k <= cols(N1); k++) R[., k] = usubstr(S, J(n, 1, N1[k]), J(n, 1, 2))
differ("usubstr, starts by element", R, E_sub4)
L = J(n, cols(NS), "")
G = L
H = L
for (k = 1; k <= cols(NS); k++) {
	L[., k] = ustrleft(S, NS[k])
	G[., k] = ustrright(S, NS[k])
	H[., k] = ustrtohex(S, NS[k])
}
differ("ustrleft", L, E_left)
differ("ustrright", G, E_right)
differ("ustrtohex", H, E_hex)
differ("ustrfix", (ustrfix(S), ustrfix(S, ""), ustrfix(S, "?")), E_fix)
differ("ustrfix of temporaries", (ustrfix(S + J(n, 1, "")), ustrfix(S + J(n, 1, ""), ""), ustrfix(S + J(n, 1, ""), "?")), E_fix)
differ("trims", (ustrltrim(S), ustrrtrim(S), ustrtrim(S)), E_trim)
differ("trims of temporaries", (ustrltrim(S + J(n, 1, "")), ustrrtrim(S + J(n, 1, "")), ustrtrim(S + J(n, 1, ""))), E_trim)
A = J(n, cols(NB), .)
B = A
C = A
for (i = 1; i <= n; i++) {
	for (k = 1; k <= cols(NB); k++) {
		A[i, k] = byte_to_charlead(S[i], NB[k])
		B[i, k] = byte_to_charend(S[i], NB[k])
		C[i, k] = byteleftadj(S[i], NB[k])
	}
}
differ("byte_to_charlead", A, E_lead)
differ("byte_to_charend", B, E_end)
differ("byteleftadj", C, E_adj)
for (j = 1; j <= cols(SUB); j++) {
	P = J(n, cols(NS), .)
	Q = P
	for (k = 1; k <= cols(NS); k++) {
		if (NS[k] < .) P[., k] = ustrpos(S, SUB[j], NS[k])
		else P[., k] = ustrpos(S, SUB[j], .)
		Q[., k] = ustrrpos(S, SUB[j], NS[k])
	}
	P[., 3] = ustrpos(S, SUB[j])
	Q[., cols(NS)] = ustrrpos(S, SUB[j])
	differ("ustrpos " + strofreal(j), P, *findexternal("E_pos" + strofreal(j)))
	differ("ustrrpos " + strofreal(j), Q, *findexternal("E_rpos" + strofreal(j)))
}
U = J(n, cols(NS), "")
for (k = 1; k <= cols(NS); k++) U[., k] = usubinstr(S, "a", "<>", NS[k])
differ("usubinstr", U, E_usub)
U = J(n, cols(NS), "")
for (k = 1; k <= cols(NS); k++) U[., k] = usubinstr(S, J(n, 1, "a"), "<>", J(n, 1, NS[k]))
differ("usubinstr by element", U, E_usub)
differ("ustrreverse", ustrreverse(S), E_rev)
end
