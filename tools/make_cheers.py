#!/usr/bin/env python3
"""Writes the cheer and jeer sounds shipped in data/Cheers: short synthesised tunes, so that
cheers and jeers work before a user adds sounds of their own.

Run from the project root: python3 tools/make_cheers.py
Each sound is a list of (frequency in Hz, seconds) notes; 0 Hz is a rest. The output is the same
on every run (16-bit mono PCM WAV at 16 kHz).
"""
import math
import os
import struct
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Cheers")
RATE = 16000

C5, E5, G5, C6, E6, G6 = 523.25, 659.25, 783.99, 1046.50, 1318.51, 1567.98
A3, F3, D3, B2, G2 = 220.00, 174.61, 146.83, 123.47, 98.00

SOUNDS = {
    # rising arpeggio
    "CJC01.wav": ([(C5, 0.09), (E5, 0.09), (G5, 0.09), (C6, 0.30)], "bright"),
    # two-note chime
    "CJC02.wav": ([(G5, 0.12), (C6, 0.40)], "bell"),
    # short fanfare
    "CJC03.wav": ([(G5, 0.08), (G5, 0.08), (G5, 0.08), (E6, 0.14), (0, 0.04), (C6, 0.08), (E6, 0.08), (G6, 0.34)],
                  "bright"),
    # falling "wah wah"
    "CJJ01.wav": ([(A3, 0.22), (F3, 0.22), (D3, 0.22), (B2, 0.50)], "buzz"),
    # low double buzz
    "CJJ02.wav": ([(G2, 0.18), (0, 0.06), (G2, 0.40)], "buzz"),
}


def voice(kind, f, t):
    phase = 2 * math.pi * f * t
    if kind == "bell":
        return 0.6 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.15 * math.sin(3 * phase)
    if kind == "buzz":
        # a soft square wave with a slow vibrato: the sound of a wrong answer
        wobble = 1 + 0.02 * math.sin(2 * math.pi * 6 * t)
        return sum(math.sin((2 * k + 1) * phase * wobble) / (2 * k + 1) for k in range(5)) * 0.8
    return 0.7 * math.sin(phase) + 0.3 * math.sin(2 * phase)


def render(notes, kind):
    samples = []
    for f, length in notes:
        n = int(RATE * length)
        for i in range(n):
            t = i / RATE
            if f == 0:
                samples.append(0.0)
                continue
            # 10 ms attack, exponential decay, 15 ms release: no clicks between notes
            envelope = min(1.0, t / 0.01) * math.exp(-2.5 * t) * min(1.0, (length - t) / 0.015)
            samples.append(voice(kind, f, t) * envelope)
    return samples


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.6 * 32767 / peak
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, (notes, kind) in SOUNDS.items():
        write(os.path.join(ROOT, name), render(notes, kind))


if __name__ == "__main__":
    main()
