#!/usr/bin/env python3
"""Writes the sample decks shipped in data/ as plain-text (.qzs) decks.

Run from the project root: python3 tools/make_sample_decks.py
Each pair is (question_tags, question_text, answer_tags, answer_text); tags are lists of
(tag, value). Texts use "\n" for line breaks; the writer applies the deck format's escapes.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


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


def write_deck(path, pairs):
    lines = ["[Quizmark]", "IntroAudio="]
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
           "In Documents/My Quizmark Files. The examples and tutorial are copied there the first time you start.",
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

CAPITALS_TEST_CFG = """[Test Options]\r
TestName=State Capitals Sample Test\r
Message=This short test asks for the capitals of the fifty states.^Answer each question, then choose Next. You can go back to any question before you finish.\r
ResultDirectory=\r
TimeLimitEnabled=1\r
TimeLimit=10\r
OnePassTest=0\r
OldStyleQZR=1\r
[QUIZMARK]\r
Center=  0\r
SyncWin=  1\r
"""

if __name__ == "__main__":
    write_deck(os.path.join(ROOT, "Tutorial", "TUTORIAL.QZS"), TUTORIAL)
    ex = os.path.join(ROOT, "EXAMPLES")
    write_deck(os.path.join(ex, "MULTIPLY.QZS"), MULTIPLY)
    write_deck(os.path.join(ex, "CAPITALS.QZS"), CAPITALS)
    write_deck(os.path.join(ex, "SPANISH.QZS"), SPANISH)
    write_deck(os.path.join(ex, "QUICK TOUR.QZS"), QUICK_TOUR)
    write_deck(os.path.join(ex, "UNICODE.QZS"), UNICODE)
    with open(os.path.join(ex, "CAPITALS.CFG"), "wb") as f:
        f.write(CAPITALS_TEST_CFG.encode("utf-8"))
