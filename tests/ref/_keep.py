"""Writing or checking the reference values a tests/ref script computes:
without arguments the kept file is rewritten; with --check the script
exits 1 when the kept file differs from what it computes now. mat()
writes a matrix as the do-file line that defines it."""
import sys


def mat(name, a):
    """The line "matrix NAME = (...)" for a scalar, vector or matrix a, rows
    split by backslashes, each value as Python's shortest exact repr."""
    import numpy as np  # only the scripts that write matrices need numpy

    rows = [", ".join(repr(float(x)) for x in row) for row in np.atleast_2d(a)]
    return "matrix %s = (%s)\n" % (name, " \\ ".join(rows))


def keep(path, text, what):
    if "--check" in sys.argv:
        with open(path) as f:
            if f.read() != text:
                print("%s differs from what %s give now" % (path, what))
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


def keep_bytes(path, data, what):
    """keep() for a binary file."""
    if "--check" in sys.argv:
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            print("%s differs from what %s give now" % (path, what))
            return 1
        return 0
    with open(path, "wb") as f:
        f.write(data)
    return 0
