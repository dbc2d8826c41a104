#!/usr/bin/python3
"""Reference grids of the character scatter plot for the script test
tests/scripts/graph7/plot_grid: the do-file builds integer data from _n with
mod(), and this script computes, independently of the kernel, the cell of
every point (row = int((w - 1)(y - low) / (high - low)), column =
int((B - 11)(x - xlow) / (xhigh - xlow)), the shared or own y scales,
letters for several y variables and the counting code of encode) and
writes the do-file with the log it must give.

    textplot_ref.py            rewrite the kept files
    textplot_ref.py --check    exit 1 when the kept files differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "graph7", "plot_grid")
N = 60
n = np.arange(1, N + 1)
DATA = {
    "x": np.mod(n * 53, 89),
    "y1": np.mod(n * 37, 101),
    "y2": np.mod(n * 11, 41) + 30,
    "e": np.mod(n, 7),
    "f": np.mod(n, 3),
}
GEN = {"x": "mod(_n*53, 89)", "y1": "mod(_n*37, 101)", "y2": "mod(_n*11, 41) + 30",
       "e": "mod(_n, 7)", "f": "mod(_n, 3)"}
ENC = " *23456789" + "0ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def grid(ys, x, B, lines, rescale=False, encode=False):
    w = lines - 3
    lows = [float(min(y)) for y in ys]
    highs = [float(max(y)) for y in ys]
    if not rescale:
        lows = [min(lows)] * len(ys)
        highs = [max(highs)] * len(ys)
    g = [[" "] * (B + 1) for _ in range(w + 1)]
    xl, xh = float(min(x)), float(max(x))
    counts = {}
    for i in range(len(x)):
        col = int((B - 11) * (x[i] - xl) / (xh - xl))
        for j, y in enumerate(ys):
            row = int((w - 1) * (y[i] - lows[j]) / (highs[j] - lows[j]))
            if len(ys) > 1:
                g[row][col] = "ABC"[j] if g[row][col] == " " else "*"
            else:
                counts[(row, col)] = counts.get((row, col), 0) + 1
                c = counts[(row, col)] if encode else 1
                g[row][col] = ENC[min(c, len(ENC) - 1)]
    out = []
    for r in range(w, -1, -1):
        if r in (w, 0):
            pre = " " * 9 if rescale else "%8d " % (highs[0] if r == w else lows[0])
            pre += "+ "
        else:
            pre = " " * 9 + "| "
        text = "".join(g[r]).rstrip(" ") or g[r][0]
        out.append(pre + text)
    out.append(" " * 9 + "+" + "-" * (B - 11) + "+")
    return out, int(xl), int(xh), lows, w


def plot_log(names, B, lines, **kw):
    ys = [DATA[v] for v in names[:-1]]
    rows, xl, xh, lows, w = grid(ys, DATA[names[-1]], B, lines, **kw)
    if len(ys) == 1:
        # the y name, one letter per row after (w - len - 1) / 2 blank rows
        lab = names[0]
        skip = (w - len(lab) - 1) // 2 if len(lab) < w - 1 else 0
        for k, ch in enumerate(lab):
            r = 1 + skip + k
            rows[r] = "    " + ch + "    " + rows[r][9:]
    xname = names[-1]
    pad = " " * max((B - len(xname) - 26) // 2, 0)
    rows.append(" " * 9 + "%8d" % xl + pad + xname + pad + "%8d" % xh)
    return [""] + rows + [""]


def build():
    cmds = [("set obs %d" % N, ["number of observations (_N) was 0, now %d" % N])]
    for v in ["x", "y1", "y2", "e", "f"]:
        cmds.append(("gen %s = %s" % (v, GEN[v]), []))
    plots = [
        (["y1", "x"], 75, 23, {}),
        (["y1", "y2", "x"], 60, 20, {}),
        (["y1", "y2", "x"], 50, 16, {"rescale": True}),
        (["e", "f"], 30, 13, {"encode": True}),
    ]
    for names, B, lines, kw in plots:
        opts = "columns(%d) lines(%d)" % (B, lines) + "".join(" " + k for k in kw)
        cmds.append(("plot %s, %s" % (" ".join(names), opts), plot_log(names, B, lines, **kw)))
    head = "* plot grids against an independent computation of every point's cell"
    do = head + "\n" + "".join(c + "\n" for c, _ in cmds)
    log = ["", ". " + head]
    for c, out in cmds:
        log += ["", ". " + c] + out
    log += ["", ". "]
    return do, "\n".join(log) + "\n"


if __name__ == "__main__":
    do, log = build()
    rc = keep(OUT + ".do", do, "the plot cases")
    rc |= keep(OUT + ".log", log, "the reference grids")
    sys.exit(rc)
