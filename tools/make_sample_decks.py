#!/usr/bin/env python3
"""Writes the sample decks shipped in data/, with their pictures, sounds and rich-text files.

Run from the project root: python3 tools/make_sample_decks.py
Plain-text decks: each pair is (question_tags, question_text, answer_tags, answer_text); tags are
lists of (tag, value). Texts use "\n" for line breaks; the writer applies the deck format's escapes.
The rich-text deck (.qzu) is written in the program's native format (kit/base/RichNative.md). Pictures
(PNG) and sounds (WAV) are drawn and synthesised here, so nothing comes from elsewhere; the output
is the same on every run, and the files are committed.
The sample test's source and configuration go to tools/sample-test/, and the capitals study deck
(the same answers) to tools/sample-decks/, not data/: both ship packed only, so the test's answers
never sit readable beside it.
"""
import base64
import json
import math
import os
import random
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "data")
TEST_SOURCE = os.path.join(HERE, "sample-test")


def esc_value(v):
    return v.replace("<", "<<").replace("%", "%%")


def esc_text(t):
    t = t.replace("^", "^^").replace("<", "<<").replace("%", "%%")
    t = t.replace("\n\n", "^ ^").replace("\n", "^")
    return t


def side(prefix, tags, text):
    out = prefix
    for tag, value in tags:
        out += "<" + tag + ">" + (value if tag in ("WAV", "BMP", "FIB") else esc_value(value))
    if text:
        if tags:
            out += "%"
        out += esc_text(text)
    return out


def write_deck(path, pairs, intro_audio=""):
    lines = ["[Quizmark]", "IntroAudio=" + intro_audio]
    for n, (qtags, qtext, atags, atext) in enumerate(pairs, start=1):
        lines.append(side("Q%d=" % n, qtags, qtext))
        lines.append(side("A%d=" % n, atags, atext))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def standard(q, a, cat=None, hints=(), comments=()):
    qt = ([("NAM", cat)] if cat else []) + [("HC%d" % (i + 1), h) for i, h in enumerate(hints)]
    at = [("HC%d" % (i + 1), c) for i, c in enumerate(comments)]
    return (qt, q, at, a)


def choice(q, choices, right, a, cat=None):
    qt = ([("NAM", cat)] if cat else []) + [("MC%d" % (i + 1), c) for i, c in enumerate(choices)]
    return (qt, q, [("FIB", str(right))], a)


def true_false(q, true, a, cat=None):
    qt = ([("NAM", cat)] if cat else []) + [("MC1", "TrueFalse Pair")]
    return (qt, q, [("FIB", "A" if true else "N")], a)


def yes_no(q, yes, a, cat=None):
    qt = ([("NAM", cat)] if cat else []) + [("MC1", "YesNo Pair")]
    return (qt, q, [("FIB", "A" if yes else "N")], a)


def fill_in(q, accepted, a, cat=None):
    qt = ([("NAM", cat)] if cat else []) + [("FIB", "")]
    return (qt, q, [("MC%d" % (i + 1), x) for i, x in enumerate(accepted)], a)


def multi_fill(q, blanks, a, cat=None):
    qt = ([("NAM", cat)] if cat else []) + [("FCO", "")]
    return (qt, q, [("MC%d" % (i + 1), x) for i, x in enumerate(blanks)], a)


TUTORIAL = [
    standard("Welcome to Quizmark Learner!\n\nThis deck teaches the program while you study it. "
             "Think of your answer, then click \"Display Answer\" (or press Enter).",
             "That is all there is to a standard pair: you judge your own answer.\n\n"
             "Click \"Correct\" if you knew it, \"Incorrect\" if you did not.", "Basics"),
    standard("What is a deck?", "A deck is a file of question-and-answer pairs. Plain-text decks end in .qzs, "
             "rich-text decks in .qzu. Each deck has a companion .qzd file that keeps its options and your "
             "progress on every pair.", "Basics"),
    true_false("Your progress is saved in the deck's companion file (.qzd) when you close the deck.", True,
               "True. Every pair has its own progress line: when it was last asked, how often you got it right "
               "and wrong, its Leitner box and its learned category.", "Basics"),
    choice("How many pairs can one deck hold?", ["500", "5000", "50000", "As many as you like"], 2,
           "A deck holds up to 5000 pairs.", "Basics"),
    yes_no("Can one pair have a picture, a sound and hints?", True,
           "Yes. A question can carry a picture, a sound or video file and up to three hints; an answer can "
           "carry up to three comments.", "Pairs"),
    fill_in("A pair that checks a typed answer is called a fill-in-the-______ pair.", ["blank", "blanks"],
            "Fill-in-the-blank. The answer is checked against up to six accepted answers.", "Pairs"),
    multi_fill("A pair with several blanks: the three kinds of learning status in the history mode are "
               "______, short-term learned and ______ learned.", ["unlearned", "long-term"],
               "Unlearned, short-term learned and long-term learned.", "Pairs"),
    choice("Which pair kind lets the program grade your answer by itself?",
           ["Standard", "Multiple choice", "None of them"], 2,
           "Multiple choice, true/false, yes/no and fill-in pairs are graded by the program. "
           "Standard pairs are graded by you.", "Pairs"),
    standard("What are the seven study modes?",
             "1. All pairs equally often\n2. Priority list\n3. Range\n4. Learning history\n5. Leitner boxes\n"
             "6. Browse (no scoring)\n7. Fast timed (no scoring)\n\nChoose one under Options.", "Modes",
             hints=["There are seven.", "Two of them keep no score."]),
    standard("How do Leitner boxes work?",
             "A new pair starts in box 1. Each right answer moves it up one box; a wrong answer sends it back "
             "to box 1. Higher boxes are reviewed less often, so you spend your time on what you do not know yet.",
             "Modes", comments=["The intervals between reviews grow box by box."]),
    true_false("In the priority list mode you mark the pairs you find hard, and they are asked more often.", True,
               "True. The Frequency option sets how much more often.", "Modes"),
    standard("How do I make my own deck?",
             "Choose File > New, give the deck a name, and add pairs in the editor. "
             "You can also write a plain-text deck by hand: one line per question (Q1=...) and one per answer (A1=...).",
             "Making decks"),
    choice("Where do your decks live by default?",
           ["In the program folder", "In Documents/My Quizmark Files", "In a hidden system folder"], 2,
           "In Documents/My Quizmark Files. The tutorial and the cheers and jeers sounds are copied there the "
           "first time you start; the examples (Demos menu) stay in the program's shared files folder.",
           "Making decks"),
    standard("Tip: how can I study more efficiently?",
             "Study a little every day rather than a lot at once; use the Leitner or history mode so that "
             "learned pairs come back less often; and say or write your answer before you look.", "Tips"),
    yes_no("Should you look at the answer before you have answered in your head?", False,
           "No. Recalling the answer yourself is what makes it stick.", "Tips"),
]

MULTIPLY = []
for a in range(2, 13):
    for b in range(2, 13):
        p = a * b
        n = len(MULTIPLY)
        q = "%d × %d = ?" % (a, b)
        cat = "Table of %d" % a
        if n % 7 == 3:
            wrong = sorted({p, p + a, p - b if p - b > 0 else p + 2 * b, p + 1})
            MULTIPLY.append(choice(q, [str(x) for x in wrong], wrong.index(p) + 1, str(p), cat))
        elif n % 5 == 1:
            MULTIPLY.append(fill_in("%d × %d = ____" % (a, b), [str(p)], str(p), cat))
        else:
            MULTIPLY.append(standard(q, str(p), cat))

STATES = [
    ("Alabama", "Montgomery", "South"), ("Alaska", "Juneau", "West"), ("Arizona", "Phoenix", "West"),
    ("Arkansas", "Little Rock", "South"), ("California", "Sacramento", "West"), ("Colorado", "Denver", "West"),
    ("Connecticut", "Hartford", "Northeast"), ("Delaware", "Dover", "South"), ("Florida", "Tallahassee", "South"),
    ("Georgia", "Atlanta", "South"), ("Hawaii", "Honolulu", "West"), ("Idaho", "Boise", "West"),
    ("Illinois", "Springfield", "Midwest"), ("Indiana", "Indianapolis", "Midwest"), ("Iowa", "Des Moines", "Midwest"),
    ("Kansas", "Topeka", "Midwest"), ("Kentucky", "Frankfort", "South"), ("Louisiana", "Baton Rouge", "South"),
    ("Maine", "Augusta", "Northeast"), ("Maryland", "Annapolis", "South"), ("Massachusetts", "Boston", "Northeast"),
    ("Michigan", "Lansing", "Midwest"), ("Minnesota", "Saint Paul", "Midwest"), ("Mississippi", "Jackson", "South"),
    ("Missouri", "Jefferson City", "Midwest"), ("Montana", "Helena", "West"), ("Nebraska", "Lincoln", "Midwest"),
    ("Nevada", "Carson City", "West"), ("New Hampshire", "Concord", "Northeast"),
    ("New Jersey", "Trenton", "Northeast"), ("New Mexico", "Santa Fe", "West"), ("New York", "Albany", "Northeast"),
    ("North Carolina", "Raleigh", "South"), ("North Dakota", "Bismarck", "Midwest"), ("Ohio", "Columbus", "Midwest"),
    ("Oklahoma", "Oklahoma City", "South"), ("Oregon", "Salem", "West"), ("Pennsylvania", "Harrisburg", "Northeast"),
    ("Rhode Island", "Providence", "Northeast"), ("South Carolina", "Columbia", "South"),
    ("South Dakota", "Pierre", "Midwest"), ("Tennessee", "Nashville", "South"), ("Texas", "Austin", "South"),
    ("Utah", "Salt Lake City", "West"), ("Vermont", "Montpelier", "Northeast"), ("Virginia", "Richmond", "South"),
    ("Washington", "Olympia", "West"), ("West Virginia", "Charleston", "South"), ("Wisconsin", "Madison", "Midwest"),
    ("Wyoming", "Cheyenne", "West"),
]
CAPITALS = []
for i, (state, capital, region) in enumerate(STATES):
    if i % 4 == 1:
        others = [c for _, c, r in STATES if r == region and c != capital][:3]
        options = sorted(others + [capital])
        CAPITALS.append(choice("What is the capital of %s?" % state, options, options.index(capital) + 1,
                               capital, region))
    elif i % 4 == 2:
        CAPITALS.append(fill_in("The capital of %s is ______." % state, [capital], capital, region))
    else:
        CAPITALS.append(standard("What is the capital of %s?" % state, capital, region))

SPANISH_WORDS = [
    ("Food", [("bread", "el pan"), ("water", "el agua"), ("apple", "la manzana"), ("cheese", "el queso"),
              ("milk", "la leche"), ("egg", "el huevo"), ("meat", "la carne"), ("fish", "el pescado")]),
    ("Home", [("house", "la casa"), ("door", "la puerta"), ("window", "la ventana"), ("table", "la mesa"),
              ("chair", "la silla"), ("bed", "la cama"), ("kitchen", "la cocina"), ("key", "la llave")]),
    ("People", [("friend", "el amigo / la amiga"), ("mother", "la madre"), ("father", "el padre"),
                ("brother", "el hermano"), ("sister", "la hermana"), ("child", "el niño / la niña")]),
    ("Verbs", [("to speak", "hablar"), ("to eat", "comer"), ("to live", "vivir"), ("to be (lasting)", "ser"),
               ("to be (state, place)", "estar"), ("to have", "tener"), ("to go", "ir"), ("to want", "querer")]),
    ("Time", [("today", "hoy"), ("tomorrow", "mañana"), ("yesterday", "ayer"), ("week", "la semana"),
              ("year", "el año"), ("always", "siempre"), ("never", "nunca")]),
]
SPANISH = []
for cat, words in SPANISH_WORDS:
    for j, (en, es) in enumerate(words):
        if j % 3 == 1:
            bare = es.split(" / ")[0]
            accepted = [bare] + ([bare.split(" ", 1)[1]] if " " in bare else [])
            SPANISH.append(fill_in("Spanish for \"%s\": ______" % en, accepted, es, cat))
        else:
            SPANISH.append(standard("How do you say \"%s\" in Spanish?" % en, es, cat))
SPANISH.append(true_false("\"El agua\" is feminine, even though it takes \"el\".", True,
                          "True: \"el agua fría\". Feminine nouns that start with a stressed a- take \"el\" "
                          "in the singular.", "Grammar"))
SPANISH.append(choice("Which verb do you use for a location: \"Madrid ___ en España\"?", ["es", "está", "tiene"],
                      2, "está: location takes estar.", "Grammar"))

QUICK_TOUR = [
    standard("This is a standard pair. Answer in your head, then display the answer.",
             "Standard pairs are graded by you: click Correct or Incorrect.", "Tour",
             hints=["Hints appear one at a time when you ask for them.", "You can have up to three."],
             comments=["Comments add background to an answer."]),
    choice("This is a multiple-choice pair. Which planet is largest?", ["Mercury", "Jupiter", "Mars", "Venus"], 2,
           "Jupiter. The program grades choice pairs by itself.", "Tour"),
    true_false("A true/false pair: water boils at 100 °C at sea level.", True, "True.", "Tour"),
    yes_no("A yes/no pair: is a tomato botanically a fruit?", True, "Yes, it is a berry.", "Tour"),
    fill_in("A fill-in pair: the longest river in Africa is the ______.", ["Nile", "the Nile"], "The Nile.", "Tour"),
    multi_fill("A pair with several blanks: the two official languages of Canada are ______ and ______.",
               ["English", "French"], "English and French.", "Tour"),
    choice("A pair with several right choices: which are colours of the rainbow?",
           ["red", "blue", "green", "black"], 70, "Red, blue and green (answer code 70 = choices 1, 2 and 3).",
           "Tour"),
    standard("Every pair remembers how you did.", "Open File Statistics to see your progress for every pair.",
             "Tour"),
]

UNICODE = [
    standard("Greek: How do you write \"thank you\"?", "Ευχαριστώ (efcharistó)", "Greek"),
    standard("Greek: What does \"καλημέρα\" mean?", "Good morning", "Greek"),
    standard("Russian: How do you say \"hello\"?", "Здравствуйте (zdravstvuyte)", "Russian"),
    choice("Russian: which word means \"book\"?", ["книга", "стол", "окно"], 1, "книга (kniga)", "Russian"),
    standard("Hebrew: What does \"שלום\" mean?", "Peace; also hello and goodbye", "Hebrew"),
    standard("Arabic: How do you write \"book\"?", "كتاب (kitāb)", "Arabic"),
    standard("Hindi: What does \"नमस्ते\" mean?", "Hello (a respectful greeting)", "Hindi"),
    standard("Chinese: What does \"你好\" mean?", "Hello (nǐ hǎo)", "Chinese"),
    fill_in("Chinese: the character for \"person\" is ___", ["人"], "人 (rén)", "Chinese"),
    standard("Japanese: How do you write \"thank you\" in hiragana?", "ありがとう (arigatō)", "Japanese"),
    standard("Korean: What does \"감사합니다\" mean?", "Thank you (gamsahamnida)", "Korean"),
    true_false("Thai: \"สวัสดี\" (sawasdee) is a greeting.", True, "True: it means hello.", "Thai"),
]

# The sample test: only kinds the program grades by itself (a standard pair has no right answer to
# compare a test answer with).
CAPITALS_TEST = []
for i, (state, capital, region) in enumerate(STATES[::2]):
    others = [c for _, c, r in STATES if r == region and c != capital]
    kind = i % 4
    if kind == 0:
        options = sorted(others[:3] + [capital])
        CAPITALS_TEST.append(choice("What is the capital of %s?" % state, options, options.index(capital) + 1,
                                    capital, region))
    elif kind == 1:
        CAPITALS_TEST.append(fill_in("The capital of %s is ______." % state, [capital], capital, region))
    elif kind == 2:
        right = i % 8 == 2
        named = capital if right else others[0]
        CAPITALS_TEST.append(true_false("%s is the capital of %s." % (named, state), right,
                                        "%s: the capital of %s is %s." % ("True" if right else "False", state,
                                                                          capital), region))
    else:
        right = i % 8 == 3
        named = capital if right else others[-1]
        CAPITALS_TEST.append(yes_no("Is %s the capital of %s?" % (named, state), right,
                                    "%s: the capital of %s is %s." % ("Yes" if right else "No", state, capital),
                                    region))

CAPITALS_TEST_CFG = """[Test Options]\r
TestName=State Capitals Sample Test\r
Message=This short test asks for the capitals of %d states: choose an answer, type a capital, or say whether a statement is true.^Answer each question with "Enter My Answer". You can go back to any question before you finish.^When you are done, close the question window: your answers are saved in a result file named after your Student ID, and the program tells you where it is.\r
ResultDirectory=\r
TimeLimitEnabled=1\r
TimeLimit=10\r
OnePassTest=0\r
OldStyleQZR=1\r
[QUIZMARK]\r
Center=  0\r
SyncWin=  1\r
""" % len(CAPITALS_TEST)


# ---------------------------------------------------------------- pictures

def png(path, width, height, pixel):
    """An RGB PNG, written to path unless it is None; pixel(x, y) gives (r, g, b) for the pixel's
    centre. Returns the file's bytes."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x + 0.5, y + 0.5)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    if path:
        with open(path, "wb") as f:
            f.write(data)
    return data


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def space_with_stars(seed, width, height):
    rnd = random.Random(seed)
    stars = {(rnd.randrange(width), rnd.randrange(height)) for _ in range(width * height // 180)}
    return lambda x, y: (230, 230, 240) if (int(x), int(y)) in stars else (8, 10, 30)


def planet(size, colour, dark, bands=0.0, band_colour=None, spots=(), ring=None, seed=1):
    """A lit disc on a starry sky, optionally with bands, darker spots and a ring."""
    sky = space_with_stars(seed, size, size)
    c = size / 2.0
    r = size * (0.30 if ring else 0.42)

    def ring_at(x, y, front):
        if not ring:
            return None
        dx, dy = (x - c), (y - c) * 3.2
        d = math.hypot(dx, dy)
        if r * 1.25 < d < r * 1.95 and ((y > c) == front):
            shade = 0.75 + 0.25 * math.sin(d / r * 9.0)
            return mix((0, 0, 0), ring, shade)
        return None

    def pixel(x, y):
        front = ring_at(x, y, True)
        if front:
            return front
        d = math.hypot(x - c, y - c)
        if d <= r + 0.5:
            # Light from the upper left; the limb darkens.
            nx, ny = (x - c) / r, (y - c) / r
            light = max(0.0, 0.55 - 0.35 * nx - 0.45 * ny + 0.45 * math.sqrt(max(0.0, 1 - nx * nx - ny * ny)))
            base = colour
            if bands and band_colour and math.sin(ny * bands) > 0.35:
                base = band_colour
            for sx, sy, sr, sc in spots:
                if math.hypot(nx - sx, ny - sy) < sr:
                    base = sc
            lit = mix(dark, base, light)
            return mix(sky(x, y), lit, r + 0.5 - d)
        back = ring_at(x, y, False)
        return back if back else sky(x, y)

    return pixel


PICTURES = {
    "SATURN.PNG": (160, planet(160, (226, 196, 136), (40, 30, 10), bands=14, band_colour=(204, 170, 110),
                               ring=(214, 200, 160), seed=3)),
    "MARS.PNG": (160, planet(160, (206, 92, 50), (40, 10, 5), spots=((-0.2, 0.1, 0.25, (150, 60, 35)),
                                                                    (0.3, -0.35, 0.18, (160, 70, 40)),
                                                                    (0.0, -0.85, 0.22, (240, 235, 230))), seed=4)),
    "VENUS.PNG": (160, planet(160, (236, 214, 160), (50, 40, 20), bands=7, band_colour=(222, 196, 140), seed=5)),
    "EARTH.PNG": (96, planet(96, (40, 100, 200), (5, 10, 40),
                             spots=((-0.35, -0.2, 0.35, (60, 140, 60)), (0.3, 0.25, 0.3, (90, 150, 70)),
                                    (0.25, -0.45, 0.2, (70, 145, 65)), (0.0, 0.88, 0.2, (240, 240, 245))), seed=6)),
}


# ---------------------------------------------------------------- sounds

def wav(path, rate, samples):
    """Writes 8-bit mono PCM; samples are floats in [-1, 1]."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(bytes(max(0, min(255, int(round(128 + 120 * v)))) for v in samples))


def note_frequency(name):
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]] + (1 if "#" in name else 0) - (1 if "b" in name[1:] else 0)
    return 440.0 * 2 ** ((n + 12 * (int(name[-1]) - 4)) / 12.0)


def tone(frequency, seconds, rate, harmonics=(1.0,), attack=0.02, release=0.08):
    out = []
    count = int(seconds * rate)
    for i in range(count):
        t = i / rate
        envelope = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append(envelope * sum(a * math.sin(2 * math.pi * frequency * (k + 1) * t)
                                  for k, a in enumerate(harmonics)) / sum(harmonics))
    return out


def fanfare(rate=11025):
    brass = (1.0, 0.7, 0.5, 0.3, 0.2)
    out = []
    for name, length in (("G4", 0.16), ("C5", 0.16), ("E5", 0.16), ("G5", 0.42), ("E5", 0.16), ("G5", 0.9)):
        out += tone(note_frequency(name), length, rate, brass)
    return [0.8 * v for v in out]


def folia(rate=8000):
    """The first eight bars of La Folia, the Spanish dance tune of the seventeenth century, as a
    melody over its bass in sarabande rhythm (three beats, the second held)."""
    beat = 0.5
    bars = [  # melody notes of each bar (beats), bass note
        ((("D5", 1), ("D5", 1.5), ("C#5", 0.5)), "D3"),
        ((("D5", 1), ("E5", 2)), "A2"),
        ((("F5", 1), ("F5", 1.5), ("E5", 0.5)), "D3"),
        ((("D5", 1), ("C5", 2)), "C3"),
        ((("C5", 1), ("A4", 1.5), ("Bb4", 0.5)), "F2"),
        ((("C5", 1), ("G4", 2)), "C3"),
        ((("A4", 1), ("Bb4", 1.5), ("A4", 0.5)), "D3"),
        ((("A4", 1), ("C#5", 2)), "A2"),
    ]
    plucked = (1.0, 0.5, 0.33, 0.25)
    out = []
    for melody, bass in bars:
        bar = [0.0] * int(3 * beat * rate)
        low = tone(note_frequency(bass), 3 * beat, rate, (1.0, 0.4), release=0.3)
        at = 0
        notes = []
        for name, beats in melody:
            notes.append((at, tone(note_frequency(name), beats * beat, rate, plucked, release=beats * beat * 0.6)))
            at += int(beats * beat * rate)
        for i, v in enumerate(low):
            bar[i] += 0.35 * v
        for start, samples in notes:
            for i, v in enumerate(samples):
                if start + i < len(bar):
                    bar[start + i] += 0.55 * v
        out += bar
    return out


def jingle(names, rate=11025):
    out = []
    for name in names:
        out += tone(note_frequency(name), 0.12, rate, (1.0, 0.5, 0.25))
    return [0.7 * v for v in out]


def pulsar(rate=11025, seconds=2.4, period=0.3):
    """Clicks of a radio pulsar as a radio telescope's loudspeaker gives them: short noise bursts
    at a steady beat over a faint hiss."""
    rnd = random.Random(11)
    out = []
    for i in range(int(seconds * rate)):
        t = i / rate
        phase = t % period
        burst = math.exp(-phase * 90.0)
        out.append(0.12 * (rnd.random() * 2 - 1) + 0.85 * burst * (rnd.random() * 2 - 1))
    return out


# ---------------------------------------------------------------- RTF

def rtf_text(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\par\n")
        elif ord(ch) > 127:
            code = ord(ch)
            out.append("\\u%d?" % (code - 65536 if code > 32767 else code))
        else:
            out.append(ch)
    return "".join(out)


RTF_HEAD = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\n"
            "{\\colortbl;\\red0\\green0\\blue128;\\red192\\green0\\blue0;\\red0\\green96\\blue0;}\n")


def planets_intro():
    return (RTF_HEAD +
            "\\pard\\qc\\f0\\fs36\\b\\cf1 " + rtf_text("The Planets") + "\\b0\\cf0\\par\n"
            "\\pard\\sa120\\fs24 " + rtf_text("A small rich-text deck that shows what a Quizmark deck can hold:") +
            "\\par\n"
            "\\pard\\li360\\fi-240\\sa60 \\bullet\\tab " + "\\b " + rtf_text("Pictures") + "\\b0 " +
            rtf_text(" beside a question or an answer, and a picture inside the text itself.") + "\\par\n"
            "\\bullet\\tab \\b " + rtf_text("A sound") + "\\b0 " +
            rtf_text(": press Play on the question window to hear a pulsar.") + "\\par\n"
            "\\bullet\\tab \\b " + rtf_text("A rich-text side file") + "\\b0 " +
            rtf_text(": a table of the planets shown beside one question.") + "\\par\n"
            "\\bullet\\tab \\b " + rtf_text("Formatted text") + "\\b0 " +
            rtf_text(": ") + "\\i " + rtf_text("italics") + "\\i0 , \\cf2 " + rtf_text("colour") +
            "\\cf0 , " + rtf_text("H") + "{\\dn4\\fs16 2}" + rtf_text("O with a subscript, and a link.") +
            "\\par\n"
            "\\pard\\sb120\\i\\cf3 " + rtf_text("This page is the deck's introduction (PLANETS.INT). "
                                                "Click \u201cContinue...\u201d to begin.") + "\\cf0\\i0\\par\n}\n")


def planets_table():
    rows = [("Planet", "Diameter (km)", "Moons"), ("Mercury", "4,879", "0"), ("Venus", "12,104", "0"),
            ("Earth", "12,742", "1"), ("Mars", "6,779", "2"), ("Jupiter", "139,820", "95"),
            ("Saturn", "116,460", "146"), ("Uranus", "50,724", "28"), ("Neptune", "49,244", "16")]
    out = RTF_HEAD + "\\pard\\f0\\fs20\\b\\cf1 " + rtf_text("The planets, from the Sun outwards") + \
        "\\b0\\cf0\\par\n"
    for n, row in enumerate(rows):
        out += "\\trowd\\trgaph60\\cellx1250\\cellx2550\\cellx3250\n"
        for cell in row:
            text = rtf_text(cell)
            out += "\\pard\\intbl " + ("\\b " + text + "\\b0" if n == 0 else text) + "\\cell\n"
        out += "\\row\n"
    out += "\\pard\\fs18\\i " + rtf_text("Diameters at the equator; moons known in 2024.") + "\\i0\\par\n}\n"
    return out


def simple_intro(title, lines):
    out = RTF_HEAD + "\\pard\\qc\\f0\\fs36\\b\\cf1 " + rtf_text(title) + "\\b0\\cf0\\par\n\\pard\\sa120\\fs24 "
    for line in lines:
        out += rtf_text(line) + "\\par\n"
    return out + "}\n"


def write_text(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("ascii"))


# ---------------------------------------------------------------- the rich-text deck

RICH_STYLES = [
    {"f": "Arial", "z": 8},                                  # 0 names and codes
    {"f": "Arial", "z": 12},                                 # 1 question text
    {"f": "Tahoma", "z": 12},                                # 2 answer text
    {"f": "Arial", "z": 12, "b": 1},                         # 3 bold question
    {"f": "Tahoma", "z": 12, "b": 1, "c": "#1f3f8f"},        # 4 bold blue answer
    {"f": "Tahoma", "z": 12, "i": 1},                        # 5 italic answer
    {"f": "Tahoma", "z": 12, "v": 2},                        # 6 subscript answer
    {"f": "Tahoma", "z": 12, "u": 1, "c": "#0000ff", "l": 1},  # 7 link
    {"f": "Arial", "z": 12, "c": "#b00000", "b": 1},         # 8 red question
]
COLUMNS = 28


def runs(*parts):
    """A cell of one or more paragraphs: each part is (text, style) or a picture item dict; "\\n"
    in a text starts a new paragraph."""
    blocks = [{"i": []}]
    for part in parts:
        if isinstance(part, dict):
            blocks[-1]["i"].append(part)
            continue
        text, style = part
        pieces = text.split("\n")
        for k, piece in enumerate(pieces):
            if k > 0:
                blocks.append({"i": []})
            if piece:
                item = piece if style == 0 else {"t": piece, "s": style}
                blocks[-1]["i"].append(item)
    for b in blocks:
        if not b["i"]:
            del b["i"]
    return {"c": blocks}


def plain(text):
    return runs((text, 0)) if text else {}


def picture_item(png_bytes, w, h):
    return {"k": "pic", "f": "png", "d": base64.b64encode(png_bytes).decode("ascii"), "w": w, "h": h}


def rich_pair(category, question, answer, q_picture="", q_media="", hints=(), choices=(), fill_kind="",
              a_picture="", comments=(), accepted=(), code=""):
    row = [{} for _ in range(COLUMNS)]
    row[0] = plain(category)
    row[1] = question
    row[2] = plain(q_picture)
    row[3] = plain(q_media)
    for k, h in enumerate(hints):
        row[4 + k] = runs((h, 1))
    for k, c in enumerate(choices):
        row[7 + k] = runs((c, 2))
    row[13] = plain(fill_kind)
    row[14] = plain(category)
    row[15] = answer
    row[16] = plain(a_picture)
    for k, c in enumerate(comments):
        row[18 + k] = runs((c, 2))
    for k, a in enumerate(accepted):
        row[21 + k] = runs((a, 2))
    row[27] = plain(code)
    return row


def planets_rows(earth_png):
    return [
        rich_pair("Pictures", runs(("Which planet is this? ", 1), ("Look at its rings.", 3)),
                  runs(("Saturn", 4), (". Its rings are made of ice and rock, most of them no thicker than a "
                                       "house is tall.", 2)),
                  q_picture="SATURN.PNG", hints=("It is the sixth planet from the Sun.",),
                  comments=("Jupiter, Uranus and Neptune have faint rings too.",)),
        rich_pair("Pictures", runs(("Which planet is known as the ", 1), ("Red Planet", 8), ("?", 1)),
                  runs(("Mars", 4), (": iron oxide (rust) in its dust makes it red.", 2)),
                  q_picture="MARS.PNG", choices=("Venus", "Mars", "Jupiter", "Mercury"), code="2"),
        rich_pair("Sounds", runs(("Listen: a pulsar, as a radio telescope hears it (", 1), ("Play", 3),
                                  (" plays it again).\nWhat makes each click?", 1)),
                  runs(("Each click is one turn of a spinning ", 2), ("neutron star", 4),
                       (": its beam of radio waves sweeps past the Earth like the light of a lighthouse.", 2)),
                  q_media="PULSAR.WAV", hints=("The star spins.", "Think of a lighthouse.")),
        rich_pair("Side files", runs(("Use the table beside this question: which planet is the ", 1),
                                     ("largest", 3), ("?", 1)),
                  runs(("Jupiter", 4), (", more than eleven times as wide as the Earth.", 2)),
                  fill_kind="FIB", accepted=("Jupiter",)),
        rich_pair("Rich text", runs(picture_item(earth_png, 96, 96),
                                    ("\nThe only planet known to carry life. What is it called?", 1)),
                  runs(("The ", 2), ("Earth", 4), (", the third planet from the Sun.", 2)),
                  fill_kind="FIB", accepted=("Earth", "the Earth")),
        rich_pair("Pictures", runs(("Venus is the hottest planet, although Mercury is closer to the Sun.", 1)),
                  runs(("True", 4), (": the thick air of carbon dioxide on Venus traps the heat, about 465 \u00b0C "
                                     "at the ground.", 2)),
                  choices=("TrueFalse Pair",), a_picture="VENUS.PNG", code="A"),
        rich_pair("Rich text", runs(("What is the chemical formula of water?", 1)),
                  runs(("H", 4), ("2", 6), ("O", 4), (": two atoms of ", 2), ("hydrogen", 5), (" and one of ", 2),
                       ("oxygen", 5), (".", 2)),
                  comments=("Water ice is common in the outer solar system: Saturn's rings are mostly ice.",)),
        rich_pair("Rich text", runs(("Is Pluto still counted as a planet?", 1)),
                  runs(("No", 4), (". Since 2006 it is a ", 2), ("dwarf planet", 5),
                       (". Read more: ", 2), {"t": "Pluto (Wikipedia)", "s": 7,
                                              "l": "https://en.wikipedia.org/wiki/Pluto"}),
                  choices=("YesNo Pair",), code="N"),
    ]


def write_rich_deck(path, rows):
    table = {"r": len(rows), "c": COLUMNS, "bw": 1000, "x": [cell for row in rows for cell in row]}
    doc = {"format": "quizmark-rich", "version": 1, "textStyles": RICH_STYLES,
           "paraStyles": [{}, {"a": 1}], "content": [{"t": table}]}
    with open(path, "wb") as f:
        f.write(json.dumps(doc, ensure_ascii=False, separators=(",", ":")).encode("utf-8"))


if __name__ == "__main__":
    write_deck(os.path.join(ROOT, "Tutorial", "TUTORIAL.QZS"), TUTORIAL)
    ex = os.path.join(ROOT, "EXAMPLES")
    write_deck(os.path.join(ex, "MULTIPLY.QZS"), MULTIPLY)
    # The capitals study deck ships packed only: its answers are the sample test's.
    write_deck(os.path.join(HERE, "sample-decks", "CAPITALS.QZS"), CAPITALS)
    write_deck(os.path.join(ex, "SPANISH.QZS"), SPANISH, intro_audio="FOLIA.WAV")
    write_deck(os.path.join(ex, "QUICK TOUR.QZS"), QUICK_TOUR, intro_audio="FANFARE.WAV")
    write_deck(os.path.join(ex, "UNICODE.QZS"), UNICODE)
    write_text(os.path.join(ex, "QUICK TOUR.INT"), simple_intro("Quick Tour", [
        "Welcome to Quizmark Learner. This short deck shows each kind of pair: one you grade yourself, "
        "multiple choice, true/false, yes/no and fill-in pairs.",
        "Read each question, answer it, then check your answer. Click \u201cContinue...\u201d to begin."]))
    write_text(os.path.join(ex, "SPANISH.INT"), simple_intro("Spanish Vocabulary", [
        "Everyday Spanish words: food, the home, people, verbs and time, with a little grammar.",
        "The music is La Folia, a dance tune from seventeenth century Spain.",
        "Click \u201cContinue...\u201d to begin."]))
    wav(os.path.join(ex, "FANFARE.WAV"), 11025, fanfare())
    wav(os.path.join(ex, "FOLIA.WAV"), 8000, folia())
    # The rich-text deck and its files.
    for name, (size, pixel) in PICTURES.items():
        if name != "EARTH.PNG":
            png(os.path.join(ex, name), size, size, pixel)
    size, pixel = PICTURES["EARTH.PNG"]
    earth = png(None, size, size, pixel)  # lives inside the deck's text, not beside it
    write_rich_deck(os.path.join(ex, "PLANETS.QZU"), planets_rows(earth))
    write_text(os.path.join(ex, "PLANETS.INT"), planets_intro())
    write_text(os.path.join(ex, "PLANETSQ4.RTF"), planets_table())
    wav(os.path.join(ex, "PULSAR.WAV"), 11025, pulsar())
    # The cheers and jeers are made by tools/make_cheers.py.
    # The sample test, packed at build time; never shipped as a readable source.
    os.makedirs(TEST_SOURCE, exist_ok=True)
    write_deck(os.path.join(TEST_SOURCE, "CAPITALS.QZS"), CAPITALS_TEST)
    with open(os.path.join(TEST_SOURCE, "CAPITALS.CFG"), "wb") as f:
        f.write(CAPITALS_TEST_CFG.encode("utf-8"))
