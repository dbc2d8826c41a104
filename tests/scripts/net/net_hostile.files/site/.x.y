v 3
d a name with a leading dot
F dotted.ado
e
