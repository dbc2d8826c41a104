#!/usr/bin/env python3
"""The README describes Korva as it is: no heading or sentence of it calls
the system unfinished ("(yet)", "not yet", "is being built"). What it does
not do is said as a fact about the system, not as work to come.

    readme_words.py README
prints each line that speaks of the system as unfinished, with its number,
and fails when there is one."""
import re
import sys

UNFINISHED = re.compile(r'\(yet\)|\bnot yet\b|\bbeing built\b|\bnot there yet\b', re.IGNORECASE)


def main(path):
    found = 0
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if UNFINISHED.search(line):
                print('%s:%d: speaks of the system as unfinished: %s' % (path, number, line.rstrip()))
                found += 1
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
