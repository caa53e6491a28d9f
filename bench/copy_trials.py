#!/usr/bin/env python3
"""Save As and Backup of a deck of 3000 pairs and 4300 pictures and sounds: timed beside `cp -r` of
the same files, and killed (SIGKILL, SIGTERM) at random moments, each followed by what the next open
does first; the copy must then be whole or not there, and an earlier backup whole until the new one
is. Run by hand: copy_trials.py BUILD_DIR [TRIALS]."""
import os, random, shutil, signal, subprocess, sys, tempfile, time

PAIRS, SIDE = 3000, 4300
build = sys.argv[1]
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 10
tool = os.path.join(build, "bench", "copy_trials")
rnd = random.Random(53)

def side_names(stem):
    # A picture for each question and a sound for each answer of the first 2150 pairs.
    for n in range(1, SIDE // 2 + 1):
        yield f"{stem}Q{n}.JPG", n, "picture"
        yield f"{stem}A{n}.WAV", n, "sound"

def write_deck(folder, version):
    with open(os.path.join(folder, "Deck.qzs"), "w", newline="") as f:
        f.write(f"[Quizmark]\r\nIntroAudio=\r\n")
        for i in range(1, PAIRS + 1):
            f.write(f"Q{i}=Question {i} {version}\r\nA{i}=Answer {i}\r\n")
    with open(os.path.join(folder, "Deck.qzd"), "w") as f:
        f.write(f"[Settings]\nVersion={version}\n")
    for name, n, kind in side_names("DECK"):
        with open(os.path.join(folder, name), "wb") as f:
            head = f"{kind} {n} {version}".encode().ljust(64, b" ")
            f.write(head + bytes(rnd.getrandbits(8) for _ in range(64)) * (300 if kind == "picture" else 600))

def version_of(folder, deck, stem):
    """The version every file of the set carries, None when there is no deck, or 'mixed: why'."""
    path = os.path.join(folder, deck)
    if not os.path.exists(path):
        left = [f for f in os.listdir(folder) if f.upper().startswith(stem) and not f.startswith(".")]
        return None if not left else f"mixed: no deck but {len(left)} files, e.g. {left[0]}"
    with open(path, newline="") as f:
        f.readline(); f.readline()
        version = f.readline().split()[-1]
    companion = [f for f in os.listdir(folder) if f.upper() == stem + ".QZD"]
    if not companion:
        return "mixed: no companion"
    with open(os.path.join(folder, companion[0])) as f:
        if f"Version={version}" not in f.read():
            return "mixed: companion of another version"
    # Side files are looked for without regard to case, as the program does.
    names = {f.upper(): f for f in os.listdir(folder)}
    for name, n, kind in side_names(stem):
        if name not in names:
            return f"mixed: {name} missing"
        p = os.path.join(folder, names[name])
        with open(p, "rb") as f:
            if f.read(64).decode().split()[2] != version:
                return f"mixed: {name} of another version"
    return version

def run(args, sig=None, after=None):
    start = time.monotonic()
    p = subprocess.Popen([tool] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    heard = None
    if sig is not None:
        try:
            p.wait(timeout=after)
        except subprocess.TimeoutExpired:
            sent = time.monotonic()
            p.send_signal(sig)
            p.wait()
            heard = time.monotonic() - sent
    else:
        p.wait()
    return p.returncode, time.monotonic() - start, heard

root = tempfile.mkdtemp(prefix="copy-trials-")
folder = os.path.join(root, "decks")
os.mkdir(folder)
write_deck(folder, "v1")
deck = os.path.join(folder, "Deck.qzs")
size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
print(f"deck: {PAIRS} pairs, {SIDE} side files, {size / 1e6:.0f} MB in {folder}")

# Times, each from a cold start of the process, the page cache warm for all.
os.system(f"sync")
t = time.monotonic(); shutil.copytree(folder, root + "/cp-r-copy"); subprocess.run(["sync"])
t0 = time.monotonic()
subprocess.run(["cp", "-r", folder, root + "/cp-r-copy2"]); cp_time = time.monotonic() - t0
subprocess.run(["sync"])
shutil.rmtree(root + "/cp-r-copy"); shutil.rmtree(root + "/cp-r-copy2")
print(f"cp -r of the same files: {cp_time:.2f} s")
rc, took, _ = run(["saveas", deck, os.path.join(folder, "Copy.qzs"), str(PAIRS)])
print(f"Save As: {took:.2f} s (exit {rc}), copy {version_of(folder, 'Copy.qzs', 'COPY')}")
rc, took, _ = run(["backup", deck, str(PAIRS)])
print(f"Backup: {took:.2f} s (exit {rc}), backup {version_of(folder, 'DECKBAK.QZS', 'DECKBAK')}")
rc, took, _ = run(["open", deck])
print(f"open's look for copies cut short: {took:.3f} s")

# The deck changes (v2): a backup killed midway must leave the v1 backup whole or a v2 one whole.
write_deck(folder, "v2")
results = []
for i in range(trials):
    for kind in ("saveas", "backup"):
        for sig in (signal.SIGKILL, signal.SIGTERM):
            if kind == "saveas":
                for f in os.listdir(folder):
                    if f.upper().startswith("COPY"):
                        os.remove(os.path.join(folder, f))
                args = ["saveas", deck, os.path.join(folder, "Copy.qzs"), str(PAIRS)]
            else:
                args = ["backup", deck, str(PAIRS)]
            # The files this script itself just wrote reach the disk first: a copy's wait for the
            # disk is then its own, not the script's.
            subprocess.run(["sync"])
            after = rnd.uniform(0.05, 2.5)
            rc, took, heard = run(args, sig, after)
            run(["open", deck])
            found = version_of(folder, "Copy.qzs", "COPY") if kind == "saveas" else version_of(folder, "DECKBAK.QZS", "DECKBAK")
            leftovers = [f for f in os.listdir(folder) if f.startswith(".")]
            ok = found in ((None, "v2") if kind == "saveas" else ("v1", "v2")) and not leftovers
            if kind == "backup" and found == "v2":
                write_deck(folder, "v1"); run(["backup", deck, str(PAIRS)]); write_deck(folder, "v2")
            results.append(ok)
            print(f"{kind:6} {signal.Signals(sig).name:7} at {after:.2f} s: exit {rc}"
                  + (f", heard in {heard * 1000:.0f} ms" if heard is not None and sig == signal.SIGTERM else "")
                  + f"; after the open: {found or 'no copy'}{'; left: ' + ' '.join(leftovers) if leftovers else ''}"
                  + ("" if ok else "  <-- FAULT"))
print(f"{sum(results)} of {len(results)} kills left a whole copy or none")
shutil.rmtree(root)
