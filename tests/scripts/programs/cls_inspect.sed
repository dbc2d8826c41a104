# Identities are addresses: they differ from run to run.
s/[0-9a-f]\{9,\}/ID/g
