#!/usr/bin/env python3
"""Start to first question, whole program: runs quizmark-learner on a generated deck of 5000 pairs
with QM_STARTUP_TRACE=quit, several times, and prints how long after its start the main window and
the question window with the first question painted, and the ratio of the two.

Usage: bench/startup_times.py BUILD_DIR [--runs N] [--pairs N] [--x11]
(a Release build; offscreen platform unless --x11, which runs each start on its own Xvfb display).
"""
import argparse, os, pathlib, random, shutil, statistics, subprocess, sys, tempfile, time


def write_deck(path, pairs):
    # The same mix as bench_open: category and hint, multiple choice, fill-in, two-line questions.
    rnd = random.Random(7)
    words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november "
             "oscar papa quebec romeo sierra tango").split()
    phrase = lambda k: " ".join(rnd.choice(words) for _ in range(k))
    with open(path, "w", newline="") as f:
        f.write("[Quizmark]\r\nIntroAudio=\r\n")
        for i in range(1, pairs + 1):
            q, a = f"Question {i}: {phrase(12)}?", f"Answer {i}: {phrase(8)}."
            kind = i % 4
            if kind == 0:
                f.write(f"Q{i}=<NAM>Cat{i % 20}<HC1>{phrase(4)}%{q}\r\nA{i}={a}\r\n")
            elif kind == 1:
                f.write(f"Q{i}=<MC1>{phrase(2)}<MC2>{phrase(2)}<MC3>{phrase(2)}%{q}\r\nA{i}=<FIB>2%{a}\r\n")
            elif kind == 2:
                f.write(f"Q{i}=<FIB>%{q}\r\nA{i}=<MC1>{phrase(1)}<MC2>{phrase(1)}%{a}\r\n")
            else:
                f.write(f"Q{i}={q}^{phrase(6)}\r\nA{i}={a}\r\n")


def new_user(home, trace):
    """The environment of a new user whose home is home, with the start-up trace in mode trace."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_RUNTIME_DIR=f"{home}/run", QM_STARTUP_TRACE=trace)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    # A user who has turned the start-up tips off: the tips window would wait for a click.
    settings = f"{home}/.config/Northgrove Software/QMLEARNER_100"
    os.makedirs(settings, exist_ok=True)
    with open(f"{settings}/QUIZMARK.INI", "w", newline="") as f:
        f.write("[QUIZMARK]\r\nEnableStartupTips=  0\r\n")
    return env


def one_start(program, deck, home, x11):
    env = new_user(home, "quit")
    if not x11:
        env["QT_QPA_PLATFORM"] = "offscreen"
    start = time.time_ns() // 1000
    r = subprocess.run([program, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    moments = {}
    for line in r.stderr.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "startup-trace":
            moments[parts[1]] = (int(parts[2]) - start) / 1000.0
    if "main-window" not in moments or "first-question" not in moments:
        sys.exit("no start-up trace from the program:\n" + r.stderr.decode(errors="replace")[-2000:])
    return moments["main-window"], moments["first-question"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--pairs", type=int, default=5000)
    ap.add_argument("--x11", action="store_true")
    args = ap.parse_args()
    program = next((str(p) for p in pathlib.Path(args.build).rglob("quizmark-learner")
                    if p.is_file() and os.access(p, os.X_OK)), None)
    if not program:
        sys.exit(f"no quizmark-learner in {args.build}")
    if args.x11 and "DISPLAY" not in os.environ:
        # Run again under one Xvfb display (a window manager is not needed for the paint times).
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    work = tempfile.mkdtemp()
    try:
        deck = f"{work}/Big.qzs"
        write_deck(deck, args.pairs)
        mains, firsts, ratios = [], [], []
        for i in range(args.runs + 1):
            home = f"{work}/home{i}"  # a fresh user each start, as a new user would run it
            os.makedirs(home)
            shutil.copy(deck, f"{home}/Big.qzs")
            m, q = one_start(program, f"{home}/Big.qzs", home, args.x11)
            if i == 0:
                continue  # the first start warms the disk cache
            mains.append(m); firsts.append(q); ratios.append(q / m)
        print(f"{args.pairs}-pair start: main window {statistics.median(mains):.0f} ms, first question "
              f"{statistics.median(firsts):.0f} ms, ratio median {statistics.median(ratios):.2f} "
              f"(min {min(ratios):.2f}, max {max(ratios):.2f}; goal <= 1.50)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
