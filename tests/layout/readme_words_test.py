#!/usr/bin/env python3
"""The README check fails, naming the line, on a README that calls the
system unfinished in a heading or a sentence, and passes on one that says
what the system does not do as a fact."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'readme_words.py')

CASES = [
    ('# K\n\n## What it does not do (yet)\n\n- No margins.\n', 1, ':3:'),
    ('# K\n\nK is being built area by area.\n', 1, ':3:'),
    ('# K\n\nNot yet there: margins.\n', 1, ':3:'),
    ('# K\n\n## What it does not do\n\n- There is no margins command.\n', 0, ''),
]

failures = []
with tempfile.TemporaryDirectory() as root:
    path = os.path.join(root, 'README.md')
    for text, want_rc, want_line in CASES:
        with open(path, 'w', encoding='utf-8') as out:
            out.write(text)
        done = subprocess.run([sys.executable, CHECK, path], capture_output=True, text=True)
        if done.returncode != want_rc or want_line not in done.stdout:
            failures.append('%r: exit %d, output %r' % (text, done.returncode, done.stdout))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
