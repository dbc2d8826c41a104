s/\(head\|at\|GSO\|->\) *[0-9a-f]\{6,\}$/\1 ADDR/
