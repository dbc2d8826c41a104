* A long word in the found-where message is shown by its first 19 bytes and
* its last 3, each piece ending and beginning on a whole character.
foreach w in abcdefghijklmnopqrstuvwxyz ééééééééééééééé abcdefghijklmnopqré€€x €€€€€€€€€€ abcdefghijklmnopqrst {
    capture noisily set maxiter `w'
}
