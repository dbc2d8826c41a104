"""Writing or checking the reference values a tests/ref script computes:
without arguments the kept file is rewritten; with --check the script
exits 1 when the kept file differs from what it computes now."""
import sys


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
