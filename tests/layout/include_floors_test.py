#!/usr/bin/env python3
"""The floors check fails, naming file and line, on an include that goes up
a floor or against the order inside a floor, on a file of the command
table that reaches an area other than through its commands.h, and on a
file of a folder behind a door that includes past it; and it fails on the
real tree once one upward include, or one include of the kernel from a
desktop folder behind the door, is added to it."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'include_floors.py')
ROOT = os.path.dirname(os.path.dirname(HERE))


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as out:
        out.write(text)


failures = []


def expect(what, condition):
    if not condition:
        failures.append(what)


# A small tree of three floors, the middle one with two areas in order.
with tempfile.TemporaryDirectory() as root:
    write(root, 'floors.txt', 'check low mid top\n'
          'floor 1 low\nfloor 2 mid/a mid/b\nfloor 3 top\n'
          'order mid/a mid/b\nreach top/table.cpp commands.h\n')
    write(root, 'low/base.h', '#pragma once\n')
    write(root, 'mid/a/a.h', '#include "low/base.h"\n')
    write(root, 'mid/a/commands.h', '#pragma once\n')
    write(root, 'mid/b/b.cpp', '#include "mid/a/a.h"\n#include <vector>\n#include "low/base.h"\n')
    write(root, 'top/t.cpp', '#include "mid/b/b.cpp"\n#include "generated/config.h"\n')
    write(root, 'top/table.cpp', '#include "mid/a/commands.h"\n')
    code, out = run(root)
    expect(f'a tree that keeps its floors passes: {code} {out}', code == 0 and out == '')

    write(root, 'low/up.cpp', '// a low file\n#include "low/base.h"\n#include "mid/a/a.h"\n')
    write(root, 'mid/a/sideways.cpp', '#include "mid/b/b.cpp"\n')
    write(root, 'top/table.cpp', '#include "mid/a/commands.h"\n#include "mid/a/a.h"\n')
    code, out = run(root)
    expect('an upward include is named with its file and line',
           'low/up.cpp:3: includes mid/a/a.h, of mid/a on floor 2, above low on floor 1' in out)
    expect('an include against the order of a floor is named',
           'mid/a/sideways.cpp:1: includes mid/b/b.cpp: on floor 2 mid/b comes after mid/a' in out)
    expect('the command table may reach an area only through its commands.h',
           'top/table.cpp:2: includes mid/a/a.h; this file may include only commands.h of other areas' in out)
    expect(f'the check fails when a rule is broken: {code}', code == 1)
    expect('nothing else is reported', len([l for l in out.splitlines() if ':' in l.split(' ')[0]]) == 3)

    write(root, 'stray/x.h', '#pragma once\n')
    write(root, 'floors.txt', 'check low mid top stray\nfloor 1 low\nfloor 2 mid/a mid/b\nfloor 3 top\n'
          'order mid/a mid/b\nreach top/table.cpp commands.h\n')
    code, out = run(root)
    expect('a file outside every area is reported', 'stray/x.h:1: the file lies in no area of floors.txt' in out)

# Folders behind a door: of the tree they include only the areas their rule
# allows, whatever the floors would let them include; a folder the rule does
# not name keeps to the floors alone.
with tempfile.TemporaryDirectory() as root:
    write(root, 'floors.txt', 'check low door top\n'
          'floor 1 low door\nfloor 2 top\norder low door\n'
          'only top/a top/b : top door\n')
    write(root, 'low/base.h', '#pragma once\n')
    write(root, 'door/api.h', '#pragma once\n')
    write(root, 'top/a/a.h', '#include "door/api.h"\n#include <QWidget>\n')
    write(root, 'top/b/b.cpp', '#include "top/a/a.h"\n#include "door/api.h"\n')
    write(root, 'top/c/c.cpp', '#include "low/base.h"\n')
    code, out = run(root)
    expect(f'folders that keep behind their door pass: {code} {out}', code == 0 and out == '')

    write(root, 'top/b/b.cpp', '#include "top/a/a.h"\n// the store\n#include "low/base.h"\n')
    write(root, 'top/a/deep/d.cpp', '#include "../../../low/base.h"\n')
    code, out = run(root)
    expect('a file behind the door that includes past it is named with its file and line',
           'top/b/b.cpp:3: includes low/base.h; this folder may include only top/, door/' in out)
    expect('so is one in a subfolder, by a relative path',
           'top/a/deep/d.cpp:1: includes low/base.h; this folder may include only top/, door/' in out)
    expect(f'the check fails on it: {code}', code == 1)
    expect(f'a folder the rule does not name is not reported: {out}', 'top/c/' not in out)

    write(root, 'floors.txt', 'check low door top\nfloor 1 low door\nfloor 2 top\nonly top/a top/b\n')
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    expect(f'a rule without its colon is refused: {done.returncode} {done.stderr}',
           done.returncode != 0 and 'floors.txt:4: not a rule: only top/a top/b' in done.stderr)

# The real tree, with one include that goes up a floor added to a low file.
with tempfile.TemporaryDirectory() as root:
    shutil.copy(os.path.join(ROOT, 'floors.txt'), root)
    for top in ('platform', 'include', 'kernel', 'ui'):
        if os.path.isdir(os.path.join(ROOT, top)):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(root, top),
                            ignore=shutil.ignore_patterns('*.o', '*.so', '*.a'))
    code, out = run(root)
    expect(f'the real tree keeps its floors: {out[-2000:]}', code == 0)
    victim = os.path.join(root, 'kernel', 'output', 'text', 'numfmt.cpp')
    with open(victim, encoding='utf-8') as text:
        lines = len(text.read().splitlines())
    with open(victim, 'a', encoding='utf-8') as out_file:
        out_file.write('#include "kernel/kavu/vm/kv_value.h"\n')
    code, out = run(root)
    expect(f'one upward include added to the real tree is caught: {out}',
           code == 1 and out.startswith(f'kernel/output/text/numfmt.cpp:{lines + 1}: includes kernel/kavu/vm/kv_value.h'))
    # The first folder of the desktop behind the door, and a kernel header.
    door_line = next(l.split() for l in open(os.path.join(root, 'floors.txt'), encoding='utf-8')
                     if l.startswith('only ') and 'include/korva/host' in l)
    folder = door_line[1]
    victim = os.path.join(root, folder, sorted(n for n in os.listdir(os.path.join(root, folder))
                                               if n.endswith('.cpp'))[0])
    with open(victim, encoding='utf-8') as text:
        lines = len(text.read().splitlines())
    with open(victim, 'a', encoding='utf-8') as out_file:
        out_file.write('#include "kernel/interp/core/interp_state.h"\n')
    code, out = run(root)
    expect(f'a kernel header included by a desktop folder behind the door is caught: {out}',
           code == 1 and f'{os.path.relpath(victim, root)}:{lines + 1}: includes kernel/interp/core/interp_state.h; '
           'this folder may include only ui/, include/korva/host/, platform/' in out)

for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
