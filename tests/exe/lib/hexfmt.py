# Exact numbers between the accuracy scripts and korva: doubles written as
# the %21x literals that korva reads and prints, matrices as matrix input
# lines, and the loops that make korva print a matrix element by element.


def hexlit(x):
    if x == 0:
        return "+0.0000000000000X-3ff"
    h = float(x).hex()              # [-]0x1.hhhhp+e
    sign = "-" if h.startswith("-") else "+"
    mant, exp = h.lstrip("-")[2:].split("p")
    mant = (mant + "." if "." not in mant else mant).ljust(15, "0")
    e = int(exp)
    return "%s%sX%s%03x" % (sign, mant, "-" if e < 0 else "+", abs(e))


def parse(text):
    sign = -1.0 if text[0] == "-" else 1.0
    mant, exp = text[1:].split("X")
    e = int(exp, 16)
    return sign * float.fromhex("0x" + mant + "p" + str(e))


def literal(name, a):
    rows = " \\ ".join(", ".join(hexlit(v) for v in row) for row in a)
    return "matrix input %s = (%s)" % (name, rows)


def emit(result, rows, cols):
    return ['forvalues i = 1/%d {' % rows, 'forvalues j = 1/%d {' % cols,
            'display %%21x el(%s, `i\', `j\')' % result, '}', '}']


def values(out):
    """The %21x numbers korva printed, in order."""
    return [parse(l.strip()) for l in out.splitlines() if len(l.strip()) == 21 and "X" in l and l.strip()[0] in "+-"]
