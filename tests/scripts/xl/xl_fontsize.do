* The font size in the cell-format report of a workbook whose file gives a
* size past any font: a whole number within the 32-bit range, the default
* for a size that is no number (xl_fontsize.py gives the expected sizes).
run fs_expect.do
kavu
S = J(1, cols(E), "")
for (k = 1; k <= cols(E); k++) {
    h = _xlbkload(1, sprintf("fs%g.xlsx", k - 1))
    S[k] = _xlshcellfmt(h, 0, 0, 0)[2, 2]
    _xlbkrelease(h)
}
S
S == E
end
