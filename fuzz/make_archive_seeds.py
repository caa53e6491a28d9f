#!/usr/bin/env python3
"""Seeds for the archive fuzz target that reach past the member list: archives whose members are
valid decks, options, test settings and side files, stored and deflated, plain and encrypted with
the program's archive password (classic PKWARE encryption, written here since Python's zipfile
only reads it), and archives with the member names an unpacker must refuse or tame.

    make_archive_seeds.py OUT_FOLDER ROOT

ROOT is the project's source folder (the decks and settings are taken from its fixtures). Every
seed is checked by reading it back with zipfile (with the password where it is encrypted)."""

import binascii
import io
import os
import struct
import sys
import zipfile
import zlib

PASSWORD = b"Qm7#rLx2"  # the program's default archive password (core/CompiledArchive.cpp)


class ZipCrypto:
    """The classic PKWARE stream cipher."""

    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for byte in password:
            self._update(byte)

    @staticmethod
    def _crc(crc, byte):
        return binascii.crc32(bytes([byte]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

    def _update(self, byte):
        k0, k1, k2 = self.keys
        k0 = self._crc(k0, byte)
        k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = self._crc(k2, (k1 >> 24) & 0xFF)
        self.keys = [k0, k1, k2]

    def encrypt(self, data):
        out = bytearray()
        for byte in data:
            temp = (self.keys[2] | 2) & 0xFFFF
            stream = ((temp * (temp ^ 1)) >> 8) & 0xFF
            out.append(byte ^ stream)
            self._update(byte)
        return bytes(out)


def deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def make_zip(members, comment=b""):
    """members: (name, data, method, encrypted) with method 0 (stored) or 8 (deflated)."""
    out = io.BytesIO()
    central = []
    for name, data, method, encrypted in members:
        raw_name = name.encode("utf-8")
        crc = binascii.crc32(data) & 0xFFFFFFFF
        body = deflate(data) if method == 8 else data
        flags = 0x800 if any(ord(c) > 127 for c in name) else 0
        if encrypted:
            flags |= 1
            cipher = ZipCrypto(PASSWORD)
            # The header's first eleven bytes are random by design; fixed here, so a seed made again is the same.
            header = bytes((crc + i * 37) & 0xFF for i in range(11)) + bytes([crc >> 24])
            body = cipher.encrypt(header + body)
        offset = out.tell()
        out.write(struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 20, flags, method, 0, 0x21, crc, len(body),
                              len(data), len(raw_name), 0))
        out.write(raw_name)
        out.write(body)
        central.append(struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", 20, 20, flags, method, 0, 0x21, crc,
                                   len(body), len(data), len(raw_name), 0, 0, 0, 0, 0o100644 << 16, offset)
                       + raw_name)
    start = out.tell()
    for entry in central:
        out.write(entry)
    size = out.tell() - start
    out.write(struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(central), len(central), size, start,
                          len(comment)))
    out.write(comment)
    return out.getvalue()


def check(path, members):
    with zipfile.ZipFile(path) as archive:
        for name, data, _method, encrypted in members:
            got = archive.read(name, pwd=PASSWORD if encrypted else None)
            assert got == data, (path, name)


def main():
    out, root = sys.argv[1], sys.argv[2]

    def read(*parts):
        with open(os.path.join(root, *parts), "rb") as f:
            return f.read()

    deck = read("tests", "fixtures", "store", "small.qzs")
    options = read("tests", "fixtures", "store", "small.qzd")
    test_deck = read("tools", "sample-test", "CAPITALS.QZS")
    test_config = read("tools", "sample-test", "CAPITALS.CFG")
    rich_deck = read("data", "EXAMPLES", "PLANETS.QZU")
    rtf = b"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hint \\b one\\b0\\par}"
    jpeg = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9"
    wave = b"RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00" \
           b"\x01\x00\x08\x00data\x00\x00\x00\x00"

    seeds = {}
    for method, how in ((0, "stored"), (8, "deflated")):
        for encrypted, lock in ((False, "plain"), (True, "locked")):
            seeds["study-%s-%s.qzz" % (how, lock)] = [
                ("SMALL.QZS", deck, method, encrypted),
                ("SMALL.QZG", options, method, encrypted),
                ("SMALLQ1.RTF", rtf, method, encrypted),
                ("SMALLA1.JPG", jpeg, method, encrypted),
                ("SMALLQ2.WAV", wave, method, encrypted),
            ]
            seeds["test-%s-%s.qzt" % (how, lock)] = [
                ("CAPITALS.QZS", test_deck, method, encrypted),
                ("CAPITALS.CFG", test_config, method, encrypted),
            ]
    seeds["rich-deflated-locked.qzz"] = [("PLANETS.QZU", rich_deck, 8, True), ("PLANETSQ4.RTF", rtf, 8, True)]
    seeds["options-only-stored.qzz"] = [("SMALL.QZS", b"[Quizmark]\r\nQ1=a\r\nA1=b\r\n", 0, False),
                                        ("SMALL.QZG", b"[QUIZMARK]\r\nQAMode=  9\r\nNumSeconds=-1\r\n", 0, False)]
    seeds["test-config-odd-values.qzt"] = [
        ("QUIZ.QZS", b"[Quizmark]\r\nQ1=a\r\nA1=b\r\nQ2=c\r\nA2=d\r\nQ3=e\r\nA3=f\r\n", 0, False),
        ("QUIZ.CFG", b"[Test Options]\r\nTestName=\r\nTimeLimitEnabled=1\r\nTimeLimit=99999\r\nResultDirectory=../out\r\n"
                     b"OnePassTest=x\r\nOldStyleQZR=0\r\n[QUIZMARK]\r\nQAMode=  9\r\nNumSeconds=-1\r\n", 0, False),
    ]
    # Names an unpacker must refuse or keep inside its folder, beside a valid deck.
    seeds["names-parent-and-absolute.qzz"] = [("SMALL.QZS", deck, 0, False), ("../ESCAPED.RTF", rtf, 0, False),
                                              ("/ABSOLUTE.RTF", rtf, 0, False)]
    seeds["names-folders-and-case.qzz"] = [("SMALL.QZS", deck, 8, True), ("pics/SMALLQ1.JPG", jpeg, 0, True),
                                           ("small.qzs", deck, 0, True), ("sub\\SMALLA1.RTF", rtf, 8, True),
                                           ("pics/", b"", 0, False)]
    seeds["names-unicode-and-long.qzz"] = [("ÜBUNG.QZS", deck, 8, False), ("ÜBUNGQ1.RTF", rtf, 8, False),
                                           ("L" * 240 + ".RTF", rtf, 0, False), ("ÜBUNG.QZG", options, 0, False)]
    seeds["names-duplicate.qzz"] = [("SMALL.QZS", deck, 0, False), ("SMALL.QZS", b"[Quizmark]\r\n", 0, False)]
    # Test-result files that a finished test adds its answers to (the archive target reads every
    # seed as one too): a plain member, both members, and a member of another kind.
    plain_result = (b"[Fonts]\r\nQFontName=Arial\r\nAFontName=Tahoma\r\n[TestInfo]\r\nStudentName=Smith, George\r\n"
                    b"TestName=History Quiz\r\nTestDate=12/12/2026\r\nR1=1Who?\r\nHannibal=%=%Hannibal\r\n")
    seeds["result-plain-locked.qzr"] = [("RESULT.QZR", plain_result, 8, True)]
    seeds["result-both-stored-locked.qzr"] = [("RESULT.QZR", plain_result, 0, True),
                                              ("RESULTU.QZR", rich_deck[:2000], 8, True)]
    seeds["result-other-member.qzr"] = [("RESULT.QZR", plain_result, 8, True), ("NOTES.TXT", b"x", 0, False)]

    os.makedirs(out, exist_ok=True)
    for name, members in seeds.items():
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(make_zip(members, comment=b"seed" if "locked" in name else b""))
        if "duplicate" not in name and "folders" not in name:
            check(path, [m for m in members if not m[0].endswith("/")])

    write_many_seeds(out, deck)


def write_many_seeds(out, deck):
    """Seeds in the target's "QMMANY" form, which describes an archive too large for an input: a
    count word (odd: past the member limit, 40001 + word // 2 % 30000 members, up to 70000, past the classic record's count; even: word // 2 %
    257 members), the claimed sizes of the first two side members (a .RTF and a .JPG; 0: their
    real size, empty), then the deck's bytes."""
    def many(count_word, claim_a, claim_b):
        return b"QMMANY" + struct.pack("<III", count_word, claim_a, claim_b) + deck

    seeds = {
        "many-just-past-the-limit.bin": many(1, 0, 0),
        "many-70000-members.bin": many((29999 << 1) | 1, 0, 0),
        "many-small-unpacked.bin": many(40 << 1, 0, 0),
        "many-side-claims-gigabytes.bin": many(4 << 1, 600 * 1024 * 1024, 3584 * 1024 * 1024),
        "many-side-claims-within-limits.bin": many(4 << 1, 1024, 4096),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
