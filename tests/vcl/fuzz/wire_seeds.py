#!/usr/bin/env python3
"""Writes the D-Bus reader's fuzz seeds into tests/vcl/wire-corpus, each named
by its SHA-1: what the session bus says to the program, and containers nested
to the limits and past them, so that mutants start deep."""

import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from dbus_writer import Out, message, strings  # noqa: E402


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


SERIAL = 7  # of every seed's message


def reply(serial, signature, body, big=False):
    return message(2, SERIAL, [(5, "u", serial), (7, "s", ":1.1")], signature, body, big)


def signal(sender, interface, member, signature, body):
    return message(4, SERIAL, [(1, "o", "/org/freedesktop/DBus"), (2, "s", interface), (3, "s", member),
                               (7, "s", sender)], signature, body)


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
        message(2, SERIAL, [(200, "(v)", b"\x01v\0\x01y\0\x09"), (5, "u", 4)], "b", b"\1\0\0\0"),
    ]
    seeds.append(seeds[1] + seeds[4])
    write("wire-corpus", seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
