"""Writing or checking the reference values a tests/ref script computes:
without arguments the kept file is rewritten; with --check the script
exits 1 when the kept file differs from what it computes now. mat()
writes a matrix as the do-file line that defines it, vec() the values of
an array as one row.

The check allows the last digits of a number to move: numpy's results
depend on which BLAS the machine has and on how many threads it runs.
Numbers that agree to 1e-10 relative (or within 1e-13 of zero) still count
as the kept values. Values that are the end point of an optimiser or of an
iteration move further with the BLAS (where the iteration stops depends on
the last bits of its sums), and so do numerical derivatives, so a script
gives those lines the tolerance at which the tests that read them compare:
rel is either one tolerance for every line, or a list of (regular
expression, tolerance) pairs, where the first expression that matches a
line at its start gives its tolerance and lines that none matches keep
1e-10. Such a tolerance is taken as the tests take theirs (reldif,
mreldif, a relative test floored at 1): two numbers agree when they differ
by at most tol * (1 + the larger magnitude). Every other character must be
the same.

Some results are not determined by their input alone: a Schur form is one
of many (the signs of its vectors, the rotation inside a 2 x 2 block, the
order of its blocks), and a peer may be unable to compute a value on some
machine (an optimiser that stops before its tolerance there). A script
checks such a kept value by what determines it (kept_matrix reads it back)
and goes on from the kept value; where a peer fails, standing() says so and
the kept value stands."""
import os
import re
import sys

_NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


_DEFAULT = 1e-10


def _line_rel(line, rel):
    if not isinstance(rel, (list, tuple)):
        return rel
    for pattern, tol in rel:
        if re.match(pattern, line):
            return tol
    return _DEFAULT


def _same_values(kept, now, rel):
    if kept == now:
        return True
    if isinstance(rel, (list, tuple)):
        kept_lines, now_lines = kept.splitlines(), now.splitlines()
        return len(kept_lines) == len(now_lines) and all(
            _same_values(k, n, _line_rel(k, rel)) for k, n in zip(kept_lines, now_lines))
    a, b = _NUMBER.split(kept), _NUMBER.split(now)
    if a != b:
        return False
    for x, y in zip(_NUMBER.findall(kept), _NUMBER.findall(now)):
        if x == y:
            continue
        fx, fy = float(x), float(y)
        big = max(abs(fx), abs(fy))
        allowed = max(1e-13, rel * big) if rel == _DEFAULT else rel * (1 + big)
        if abs(fx - fy) > allowed:
            return False
    return True


def checking():
    """Whether the script runs as a check (--check) rather than rewriting."""
    return "--check" in sys.argv


# The lines that define a matrix: the do-file and Kavu forms (rows split by
# backslashes), a C array and a C scalar.
_KEPT_LINES = [re.compile(r"(?:kavu: |matrix )(\S+) = \((.*)\)\s*$"),
               re.compile(r"#define (\S+) \{(.*)\}\s*$"),
               re.compile(r"#define (\S+) (\S+)\s*$")]


def kept_matrix(path, name):
    """The values of the kept line that defines NAME ("kavu: NAME = (...)",
    "matrix NAME = (...)", "#define NAME {...}" or "#define NAME value") as a
    list of rows of floats; None when the file or the line is missing or the
    line holds something else than numbers."""
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in lines:
        for pattern in _KEPT_LINES:
            m = pattern.match(line)
            if m and m.group(1) == name:
                try:
                    return [[float(x) for x in row.split(",")] for row in m.group(2).split("\\")]
                except ValueError:
                    return None
    return None


def standing(path, what, why):
    """Says that WHAT cannot be computed here (WHY) and that the kept values
    in PATH stand; the caller goes on with those."""
    print("%s: %s cannot be computed on this machine (%s); the kept values stand"
          % (os.path.normpath(path), what, why))


def mat(name, a):
    """The line "matrix NAME = (...)" for a scalar, vector or matrix a, rows
    split by backslashes, each value as Python's shortest exact repr."""
    import numpy as np  # only the scripts that write matrices need numpy

    rows = [", ".join(repr(float(x)) for x in row) for row in np.atleast_2d(a)]
    return "matrix %s = (%s)\n" % (name, " \\ ".join(rows))


def vec(name, a):
    """The line "matrix NAME = (...)" with the values of a as one row."""
    import numpy as np

    return mat(name, np.ravel(a))


def keep(path, text, what, rel=_DEFAULT):
    if "--check" in sys.argv:
        with open(path) as f:
            if not _same_values(f.read(), text, rel):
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
