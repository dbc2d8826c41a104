A quoted include.
