v 3
d package file named a.b
f ab.ado
