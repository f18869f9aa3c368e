#!/usr/bin/env python3
"""Writes the screen readers' bridge's fuzz seeds into tests/vcl/atspi-corpus,
each named by its SHA-1: runs of calls as AtspiFuzzOne.cpp reads them, the
object by its place in the target's list (the application, the main form and
what it holds, then the form with a message and what it holds), every name
spelled out, and bodies at the integers' ends."""

import struct
import sys

from wire_seeds import write

MAX, MIN = 2**31 - 1, -2**31


def name(text):
    text = text.encode()
    return b"\xff" + bytes([len(text)]) + text


def call(path, interface, member, signature="", body=b"", flags=0):
    return bytes([path]) + name(interface) + name(member) + name(signature) + bytes([flags, len(body)]) + body


def ints(*values):
    return b"".join(struct.pack("<i", v) for v in values)


A, C, X, T = ("org.a11y.atspi." + i for i in ("Accessible", "Component", "Action", "Text"))
P = "org.freedesktop.DBus.Properties"


def main():
    every = list(range(9))
    seeds = [
        b"".join(call(o, A, m) for o in every for m in ("GetRole", "GetState", "GetChildren", "GetInterfaces")),
        b"".join(call(o, A, "GetChildAtIndex", "i", ints(i)) for o in every[:3] for i in (0, -1, MAX, MIN)),
        b"".join(call(o, P, "GetAll", "s", struct.pack("<I", len(i)) + i.encode() + b"\0")
                 for o in every for i in (A, X, T)),
        b"".join(call(o, C, m, "iiu", ints(x, y, 0)) for o in every for m in ("Contains", "GetAccessibleAtPoint")
                 for x, y in ((MAX, MAX), (MIN, MIN), (10, 10))),
        b"".join(call(o, C, "GetExtents", "u", ints(t)) for o in every for t in (0, 1, 2, -1)),
        b"".join(call(o, X, m, "i", ints(i)) for o in every for m in ("GetName", "GetDescription", "DoAction")
                 for i in (0, 1, -1, MIN, MAX)),
        b"".join(call(o, T, m, "iu", ints(i, u)) for o in (5, 6, 7) for m in
                 ("GetTextAfterOffset", "GetTextBeforeOffset", "GetTextAtOffset", "GetStringAtOffset")
                 for i in (MAX, MIN, 0, 40) for u in (0, 1)),
        b"".join(call(o, T, "GetText", "ii", ints(s, e)) for o in (5, 6, 7) for s, e in
                 ((MIN, MAX), (MAX, MIN), (3, 1), (0, -1))),
        b"".join(call(o, T, m, "iiu", ints(s, e, 0)) for o in (6,) for m in ("GetRangeExtents", "GetCharacterExtents")
                 for s, e in ((MIN, MAX), (MAX, MAX))),
        b"".join(call(6, T, m, "i", ints(i)) for m in ("GetCharacterAtOffset", "GetAttributeRun") for i in (MAX, MIN, 0)),
        # Bodies that do not hold what their signatures say, and odd flags.
        call(6, T, "GetTextAfterOffset", "iu", ints(1)) + call(2, X, "DoAction", "s", b"\1\0\0\0x\0") +
        call(0, A, "GetRole", "", b"", 0x80) + call(1, A, "GetRole", "a{sv}", b"\xff\xff\xff\x7f"),
    ]
    write("atspi-corpus", seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
