#!/usr/bin/env python3
"""Writes the D-Bus reader's fuzz seeds into tests/vcl/wire-corpus, each named
by its SHA-1: what the session bus says to the program, and containers nested
to the limits and past them, so that mutants start deep."""

import hashlib
import os
import struct
import sys


class Out:
    def __init__(self, big=False):
        self.b = bytearray()
        self.e = ">" if big else "<"

    def pad(self, n):
        while len(self.b) % n:
            self.b.append(0)

    def u32(self, v):
        self.pad(4)
        self.b += struct.pack(self.e + "I", v)

    def str(self, s):
        s = s.encode()
        self.u32(len(s))
        self.b += s + b"\0"

    def sig(self, s):
        s = s.encode()
        self.b += bytes([len(s)]) + s + b"\0"


def message(kind, fields, signature, body, big=False, serial=7):
    f = Out(big)
    for code, typ, value in fields + ([(8, "g", signature)] if signature else []):
        f.pad(8)
        f.b.append(code)
        f.sig(typ)
        if typ in "so":
            f.str(value)
        elif typ == "g":
            f.sig(value)
        elif typ == "u":
            f.u32(value)
        else:
            if typ.startswith("("):
                f.pad(8)
            f.b += value  # already laid out
    m = Out(big)
    m.b += (b"B" if big else b"l") + bytes([kind, 0, 1])
    m.u32(len(body))
    m.u32(serial)
    m.u32(len(f.b))
    m.b += f.b
    m.pad(8)
    return bytes(m.b) + bytes(body)


def dictionary(entries, big=False):
    """a{sv} of (name, variant signature, value bytes laid out from an 8-aligned start)."""
    e = Out(big)
    for name, sig, value in entries:
        e.pad(8)
        e.str(name)
        e.sig(sig)
        e.b += value(e) if callable(value) else value
    d = Out(big)
    d.u32(len(e.b))
    d.pad(8)
    return bytes(d.b) + bytes(e.b)


def boolean(v, big=False):
    def lay(e):
        pad = (-len(e.b)) % 4
        return b"\0" * pad + struct.pack((">" if big else "<") + "I", v)
    return lay


def nested_variants(levels):
    def lay(e):
        inner = b"\x01v\0" * (levels - 1) + b"\x01b\0"
        pad = (-(len(e.b) + len(inner))) % 4
        return inner + b"\0" * pad + b"\1\0\0\0"
    return lay


def reply(serial, signature, body, big=False):
    return message(2, [(5, "u", serial), (7, "s", ":1.1")], signature, body, big)


def signal(sender, interface, member, signature, body):
    return message(4, [(1, "o", "/org/freedesktop/DBus"), (2, "s", interface), (3, "s", member),
                       (7, "s", sender)], signature, body)


def strings(*values):
    o = Out()
    for v in values:
        o.str(v)
    return bytes(o.b)


def write(corpus, seeds):
    """Each seed into tests/vcl/CORPUS, named by its SHA-1."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", corpus)
    os.makedirs(folder, exist_ok=True)
    for seed in seeds:
        with open(os.path.join(folder, hashlib.sha1(seed).hexdigest()), "wb") as f:
            f.write(seed)


def main():
    status = dictionary([("IsEnabled", "b", boolean(1)), ("ScreenReaderEnabled", "b", boolean(0))])
    seeds = [
        b"OK 0123456789abcdef0123456789abcdef\r\n" + reply(1, "s", strings(":1.5")),
        reply(4, "a{sv}", status),
        reply(4, "a{sv}", dictionary([("IsEnabled", "b", boolean(1, True))], True), big=True),
        reply(5, "s", strings("unix:path=/run/user/1000/at-spi/bus_0,guid=00112233445566778899aabbccddeeff")),
        signal("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "sss",
               strings("org.a11y.Bus", "", ":1.9")),
        signal(":1.9", "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
               strings("org.a11y.Status") + b"\0" * 4 + b"\0" * 4),
        # Deep: at the limit of 64 and one past it, and far past it.
        reply(4, "a{sv}", dictionary([("Deep", "v", nested_variants(62))])),
        reply(4, "a{sv}", dictionary([("Deep", "v", nested_variants(63))])),
        reply(4, "a{sv}", dictionary([("Deep", "v", nested_variants(3000))])),
        reply(6, "a" * 32 + "y", b"\0\0\0\0"),
        reply(6, "(" * 32 + "y" + ")" * 32, b"\7"),
        reply(6, "aa{sv}", b"\0\0\0\0"),
        # An unknown header field before the known ones.
        message(2, [(200, "(v)", b"\x01v\0\x01y\0\x09"), (5, "u", 4)], "b", b"\1\0\0\0"),
    ]
    seeds.append(seeds[1] + seeds[4])
    write("wire-corpus", seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
