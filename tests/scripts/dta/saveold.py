# Reads each named file with pandas' read_stata and prints its variables,
# their values and labels: an independent check of the files saveold
# writes.
import sys

import pandas as pd

for name in sys.argv[1:]:
    with pd.io.stata.StataReader(name) as r:
        frame = r.read(convert_categoricals=False)
        print(name, "format", getattr(r, "format_version", None) or r._format_version, "label", repr(r.data_label))
        print(" variable labels", r.variable_labels())
        print(" value labels", r.value_labels())
    for col in frame.columns:
        print(" ", col, frame[col].dtype, [None if pd.isna(v) else v for v in frame[col].tolist()])
