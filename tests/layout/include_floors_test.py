#!/usr/bin/env python3
"""The floors check fails, naming file and line, on an include that goes up
a floor or against the order inside a floor, on a file of the command
table that reaches an area other than through its commands.h, and on a
file of a folder behind a door that includes past it, whatever form the
include takes; and it fails on the real tree once one upward include, or
one include of the kernel from a desktop folder behind the door, is added
to it."""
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

# Every form the compiler reads as an include is read by the check too: each
# file below reaches a higher floor only through the form it is named for,
# and the check names it at the line where the directive starts.
FORMS = [
    # (what, file, text, the fault it must name)
    ('angle brackets', 'low/angle.cpp', '#include <mid/a/a.h>\n',
     'low/angle.cpp:1: includes mid/a/a.h, of mid/a on floor 2, above low on floor 1'),
    ('a path through ..', 'low/dotdot.cpp', '#include "low/../mid/a/a.h"\n',
     'low/dotdot.cpp:1: includes mid/a/a.h, of mid/a'),
    ('a path through .. beside the file', 'low/deep/near.cpp', '#include "../../mid/a/a.h"\n',
     'low/deep/near.cpp:1: includes mid/a/a.h, of mid/a'),
    ('a comment inside the directive', 'low/comment.cpp', '// top\n#include /* the floor above */ "mid/a/a.h"\n',
     'low/comment.cpp:2: includes mid/a/a.h, of mid/a'),
    ('a comment between # and include', 'low/comment2.cpp', '# /* x */ include "mid/a/a.h"\n',
     'low/comment2.cpp:1: includes mid/a/a.h, of mid/a'),
    ('a comment over two lines', 'low/comment3.cpp', '#include /* one\ntwo */ "mid/a/a.h"\nint after;\n#include "mid/a/a.h"\n',
     'low/comment3.cpp:1: includes mid/a/a.h, of mid/a'),
    ('the line after a comment over two lines', 'low/comment3.cpp', None,
     'low/comment3.cpp:4: includes mid/a/a.h, of mid/a'),
    ('a line continuation', 'low/joined.cpp', 'int x;\n#include \\\n"mid/a/a.h"\n',
     'low/joined.cpp:2: includes mid/a/a.h, of mid/a'),
    ('#import', 'low/imported.cpp', '#import "mid/a/a.h"\n',
     'low/imported.cpp:1: includes mid/a/a.h, of mid/a'),
    ('#include_next', 'low/next.cpp', '#include_next <mid/a/a.h>\n',
     'low/next.cpp:1: includes mid/a/a.h, of mid/a'),
    ('an .inl file that a checked file includes', 'low/helpers.inl', '#include "mid/a/a.h"\n',
     'low/helpers.inl:1: includes mid/a/a.h, of mid/a'),
    ('a file of another suffix that a checked file includes', 'low/table.def', '\n#include "mid/a/a.h"\n',
     'low/table.def:2: includes mid/a/a.h, of mid/a'),
    ('a macro defined in the tree', 'low/macro.cpp', '#define UPSTAIRS "mid/a/a.h"\n#include UPSTAIRS\n',
     'low/macro.cpp:2: includes mid/a/a.h through the macro UPSTAIRS, of mid/a on floor 2'),
    ('a header from bench/', 'low/bench_use.cpp', '#include "bench/bench_util.h"\n',
     'low/bench_use.cpp:1: includes bench/bench_util.h, which lies outside the floors'),
    ('a header from tests/', 'mid/b/test_use.cpp', '#include <tests/fixture.h>\n',
     'mid/b/test_use.cpp:1: includes tests/fixture.h, which lies outside the floors'),
    ('a directive after a raw string holding "/*"', 'low/raw.cpp',
     'const char *s = R"x(say "/*" here)x";\n#include "mid/a/a.h"\n// */\n',
     'low/raw.cpp:2: includes mid/a/a.h, of mid/a'),
]

with tempfile.TemporaryDirectory() as root:
    write(root, 'floors.txt', 'check low mid\nfloor 1 low\nfloor 2 mid/a mid/b\norder mid/a mid/b\n')
    write(root, 'low/base.h', '#pragma once\n')
    write(root, 'mid/a/a.h', '#include "low/base.h"\n')
    write(root, 'bench/bench_util.h', '#include "mid/a/a.h"\n')
    write(root, 'tests/fixture.h', '#pragma once\n')
    # Includes that are no includes: inside comments and strings, and the
    # macros of packages.
    write(root, 'low/quiet.cpp', '// #include "mid/a/a.h"\n/* #include "mid/a/a.h"\n */\n'
          'const char *t = "#include \\"mid/a/a.h\\"";\nint n = 1\'000\'000;\n#include FT_FREETYPE_H\n'
          '#include <vector>\n#include "low/base.h"\n')
    code, out = run(root)
    expect(f'comments, strings and package macros are no includes: {code} {out}', code == 0 and out == '')

    write(root, 'low/uses.cpp', '#include "low/helpers.inl"\n#include "low/table.def"\n')
    for what, path, text, _ in FORMS:
        if text is not None:
            write(root, path, text)
    code, out = run(root)
    for what, _, _, fault in FORMS:
        expect(f'{what} is read as an include: wanted "{fault}" in\n{out}',
               any(line.startswith(fault) for line in out.splitlines()))
    expect(f'the check fails on them: {code}', code == 1)
    expect('low/quiet.cpp stays quiet among them', 'low/quiet.cpp' not in out)

# Folders behind a door: of the tree they include only the areas their rule
# allows, whatever the floors would let them include; a folder the rule does
# not name keeps to the floors alone.  Each `only` line is a rule of its
# own: a folder keeps to the areas of the line that names it.
with tempfile.TemporaryDirectory() as root:
    write(root, 'floors.txt', 'check low door top\n'
          'floor 1 low door\nfloor 2 top\norder low door\n'
          'only top/a top/b : top door\n'
          'only top/d : top low\n')
    write(root, 'low/base.h', '#pragma once\n')
    write(root, 'door/api.h', '#pragma once\n')
    write(root, 'top/a/a.h', '#include "door/api.h"\n#include <QWidget>\n')
    write(root, 'top/b/b.cpp', '#include "top/a/a.h"\n#include "door/api.h"\n')
    write(root, 'top/c/c.cpp', '#include "low/base.h"\n')
    write(root, 'top/d/d.cpp', '#include "low/base.h"\n')
    code, out = run(root)
    expect(f'folders that keep behind their door pass: {code} {out}', code == 0 and out == '')

    write(root, 'top/b/b.cpp', '#include "top/a/a.h"\n// the store\n#include "low/base.h"\n')
    write(root, 'top/a/deep/d.cpp', '#include "../../../low/base.h"\n')
    write(root, 'top/a/angle.cpp', '#include <low/base.h>\n')
    write(root, 'top/d/d.cpp', '#include "low/base.h"\n#include "door/api.h"\n')
    code, out = run(root)
    expect('a file behind the door that includes past it is named with its file and line',
           'top/b/b.cpp:3: includes low/base.h; this folder may include only top/, door/' in out)
    expect('so is one in a subfolder, by a relative path',
           'top/a/deep/d.cpp:1: includes low/base.h; this folder may include only top/, door/' in out)
    expect('so is one in angle brackets',
           'top/a/angle.cpp:1: includes low/base.h; this folder may include only top/, door/' in out)
    expect('a folder of a second rule keeps to its own line',
           'top/d/d.cpp:2: includes door/api.h; this folder may include only top/, low/' in out
           and 'top/d/d.cpp:1:' not in out)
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

    # The desktop's own floors: a folder of ui/ includes only the folders on
    # lower floors and those before it on its floor's order line; a folder
    # that floors.txt does not place lies on no floor.
    with open(os.path.join(root, 'ui', 'shell', 'gui_break_key.cpp'), 'a', encoding='utf-8') as out_file:
        out_file.write('#include "ui/app/gui_app.h"\n')
    with open(os.path.join(root, 'ui', 'shell', 'gui_text_conv.cpp'), 'a', encoding='utf-8') as out_file:
        out_file.write('#include "ui/prefs/pref_manager.h"\n')
    with open(os.path.join(root, 'ui', 'prefs', 'monitor_fit.cpp'), 'a', encoding='utf-8') as out_file:
        out_file.write('#include "ui/shell/gui_text_conv.h"\n')
    write(root, 'ui/newfolder/thing.cpp', '#include "ui/shell/gui_text_conv.h"\n')
    code, out = run(root)
    expect(f'a desktop folder that includes a folder on a higher floor is caught: {out}',
           'includes ui/app/gui_app.h, of ui/app on floor 15, above ui/shell on floor 8' in out)
    expect(f'a desktop folder that includes one after it on its floor is caught: {out}',
           'includes ui/prefs/pref_manager.h: on floor 8 ui/prefs comes after ui/shell' in out)
    expect(f'one before it on its floor is not: {out}', 'ui/prefs/monitor_fit.cpp' not in out)
    expect(f'a new folder of ui/ that floors.txt does not place is named: {out}',
           'ui/newfolder/thing.cpp:1: the file lies in no area of floors.txt' in out)

# The circles: a header and its source are one room; a circle of rooms
# inside one folder is let be, one across two folders is named with its
# rooms; the real desktop has none.
def circles(root):
    done = subprocess.run([sys.executable, CHECK, '--circles', 'ui', root], capture_output=True, text=True)
    return done.returncode, done.stdout


with tempfile.TemporaryDirectory() as root:
    write(root, 'ui/a/p.h', '#pragma once\n#include "ui/a/q.h"\n')
    write(root, 'ui/a/q.h', '#pragma once\n')
    write(root, 'ui/a/q.cpp', '#include "ui/a/q.h"\n#include "ui/a/p.h"\n')
    write(root, 'ui/b/y.h', '#pragma once\n#include "ui/a/p.h"\n')
    write(root, 'ui/main.cpp', '#include "ui/b/y.h"\n')
    code, out = circles(root)
    expect(f'a circle inside one folder passes and is measured: {code} {out}',
           code == 0 and 'the largest include circle: 2 room(s) in 1 folder(s)' in out)
    write(root, 'ui/b/y.cpp', '#include "ui/b/y.h"\n')
    write(root, 'ui/a/q.cpp', '#include "ui/a/q.h"\n#include "ui/a/p.h"\n#include "ui/b/y.h"\n')
    code, out = circles(root)
    expect(f'a circle through a source across two folders fails, naming its rooms: {code} {out}',
           code == 1 and 'an include circle of 3 rooms across the folders a, b: ui/a/p ui/a/q ui/b/y' in out)
    write(root, 'ui/a/q.cpp', '#include "ui/a/q.h"\n#include "ui/a/p.h"\n')
    write(root, 'ui/a/q.h', '#pragma once\n#define Y_HEADER "ui/b/y.h"\n#include Y_HEADER\n')
    code, out = circles(root)
    expect(f'so does one through a macro: {code} {out}', code == 1 and 'across the folders a, b' in out)

code, out = circles(ROOT)
expect(f'the desktop has no include circle across its folders: {out}', code == 0 and 'in 1 folder(s)' in out)

for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
