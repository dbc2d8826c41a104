* Texts forced to numbers read as the command language reads a number,
* blanks at either end aside:
* decimal literals (a d exponent as e), the hexadecimal form of a double,
* "." and ".a" to ".z"; any other text, and a number past the largest
* Korva double, is "." (xl_textnum.py gives the expected values).
run texts_expect.do
kavu
h = _xlbkload(1, "texts.xlsx")
n = rows(E)
x = _xlshreadnumcolforce(h, 0, 0, 0, n, 1, 0, 0)
_xlshreadstringcolforce(h, 0, 0, 0, n, 40, ""), strofreal(x, "%21.0g"), strofreal(E, "%21.0g")
(x :== E)'
end
