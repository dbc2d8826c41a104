* confirm quotes a word it did not expect by at most its first 39 bytes, and
* never cuts a character in two: the message keeps only whole characters.
* 50 letters: 39 shown.
capture noisily confirm number abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij
* 38 letters, then a two-byte letter across the 39th byte: the 38 letters.
capture noisily confirm number aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaéé
* twenty two-byte letters: nineteen shown (38 bytes).
capture noisily confirm integer number éééééééééééééééééééé
* a three-byte character ending on the 39th byte: kept whole.
capture noisily confirm date format %aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa€xyz
* a token under the limit is shown whole.
capture noisily confirm format %é
