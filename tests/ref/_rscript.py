"""Running an R program of a reference script on its data: the columns (a
dict of name to values, in order) go to a CSV file with a header line,
whose path is the program's first argument, and what the program prints
comes back as text; None when the machine has no Rscript."""
import os
import shutil
import subprocess
import tempfile


def run_rscript(program, columns):
    rscript = shutil.which("Rscript")
    if rscript is None:
        return None
    names = list(columns)
    n = len(columns[names[0]])
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "d.csv")
        with open(csv, "w") as f:
            f.write(",".join(names) + "\n")
            for i in range(n):
                f.write(",".join(repr(float(columns[c][i])) for c in names) + "\n")
        prog = os.path.join(tmp, "p.R")
        with open(prog, "w") as f:
            f.write(program)
        return subprocess.run([rscript, prog, csv], check=True, capture_output=True, text=True).stdout
