#!/usr/bin/env python3
"""Print Tables in the whole program: starts quizmark-learner on a generated deck of 5000 pairs on an
Xvfb display, as a new user (fresh HOME, no printer), and prints every pair as a table of questions
and answers into a PDF file the way a user does: File, Print Tables, All, OK, the file picker's
Enter. Prints, per run, how long after its start the program showed the first question, and how
long after the Enter in the file picker the PDF file was there, and the ratio of the two.

Usage: bench/print_times.py BUILD_DIR [--runs N] [--pairs N]
(a Release build; needs xvfb-run, xdotool and, for focus, openbox).
"""
import argparse, os, pathlib, shutil, signal, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_times import new_user, write_deck  # the same deck and user as the start-up figures


def wait_window(pattern, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ids = r.stdout.split()
        if ids:
            return ids[0].decode()
        time.sleep(0.02)
    sys.exit(f"no window {pattern!r} appeared")


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def one_print(program, deck, home):
    env = new_user(home, "1")  # the trace without quitting: the program stays for the print
    pdf = pathlib.Path(home) / "Documents" / (pathlib.Path(deck).stem + ".pdf")
    log = open(f"{home}/stderr.txt", "w")
    start = time.time_ns() // 1000
    proc = subprocess.Popen([program, deck], env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        main = wait_window("^Quizmark Learner")
        wait_window("^Question")  # the deck is open and asks its first question
        time.sleep(0.5)
        subprocess.run(["xdotool", "windowactivate", "--sync", main], check=True)
        time.sleep(0.2)
        key("alt+f")
        time.sleep(0.3)
        key("t")
        wait_window("^Print Tables from File")
        time.sleep(0.3)
        key("alt+l")  # "A&ll": every pair
        time.sleep(0.1)
        key("Return")
        wait_window("^Print to PDF File")
        time.sleep(0.3)  # the picker takes the keyboard once it is shown
        begin = time.perf_counter()
        key("Return")    # the offered file name
        while not pdf.exists():
            if time.perf_counter() - begin > 120:
                sys.exit("no PDF file was written")
            time.sleep(0.002)
        printed = (time.perf_counter() - begin) * 1000
        info = subprocess.run(["pdfinfo", str(pdf)], stdout=subprocess.PIPE, text=True).stdout
        pages = int(next(l.split()[1] for l in info.splitlines() if l.startswith("Pages:")))
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        log.close()
    first = None
    for line in open(f"{home}/stderr.txt", errors="replace"):
        parts = line.split()
        if len(parts) == 3 and parts[0] == "startup-trace" and parts[1] == "first-question":
            first = (int(parts[2]) - start) / 1000.0
    if first is None:
        sys.exit("no start-up trace from the program")
    return first, printed, pages


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pairs", type=int, default=5000)
    args = ap.parse_args()
    program = next((str(p) for p in pathlib.Path(args.build).rglob("quizmark-learner")
                    if p.is_file() and os.access(p, os.X_OK)), None)
    if not program:
        sys.exit(f"no quizmark-learner in {args.build}")
    if "DISPLAY" not in os.environ:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    wm = subprocess.Popen(["openbox"], stderr=subprocess.DEVNULL) if shutil.which("openbox") else None
    time.sleep(0.5)
    work = tempfile.mkdtemp()
    try:
        deck = f"{work}/Big.qzs"
        write_deck(deck, args.pairs)
        firsts, prints = [], []
        for i in range(args.runs + 1):
            home = f"{work}/home{i}"  # a fresh user each run
            os.makedirs(home)
            shutil.copy(deck, f"{home}/Big.qzs")
            first, printed, pages = one_print(program, f"{home}/Big.qzs", home)
            if i == 0:
                continue  # the first run warms the caches
            firsts.append(first)
            prints.append(printed)
            print(f"run {i}: first question {first:.0f} ms, table of {pages} pages printed {printed:.0f} ms, "
                  f"ratio {printed / first:.1f}")
        f, p = statistics.median(firsts), statistics.median(prints)
        print(f"median: first question {f:.0f} ms, table printed {p:.0f} ms, ratio {p / f:.1f}")
    finally:
        if wm:
            wm.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
