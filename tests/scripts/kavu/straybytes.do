* A lone byte above 127 in Kavu code is a word the compiler reports, never
* the operator or keyword its value would name (0x85 ==, 0x8A --, 0xCB if)
kavu
x = 1 … 1
y = 2 Š
Ë (1) 7
z = 3
z
end
