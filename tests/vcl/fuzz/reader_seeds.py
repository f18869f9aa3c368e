#!/usr/bin/env python3
"""Writes the session bus reader's fuzz seeds into tests/vcl/reader-corpus,
each named by its SHA-1: two bytes that seed where the stream is cut, then
what the session bus says from its first line on, in whole conversations:
screen readers on at a local address, at a refused one, off again, and the
owner gone."""

import sys

from wire_seeds import boolean, dictionary, message, reply, signal, strings, write

OK = b"OK 0123456789abcdef0123456789abcdef\r\n"


def error(serial, name):
    return message(3, [(4, "s", name), (5, "u", serial), (7, "s", "org.freedesktop.DBus")], "s", strings("no"))


def conversation(address, enabled=1, big=False):
    status = dictionary([("IsEnabled", "b", boolean(enabled, big))], big)
    # Hello is 1, the two matches 2 and 3, the owner 4; the status and the
    # address come after, at 5 and 6.
    return (OK + reply(1, "s", strings(":1.5")) + reply(2, "", b"") + reply(3, "", b"") +
            reply(4, "s", strings(":1.9")) + reply(5, "a{sv}", status, big) + reply(6, "s", strings(address)))


def changed():
    return signal(":1.9", "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
                  strings("org.a11y.Status") + b"\0" * 8)


def owner(new):
    return signal("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "sss",
                  strings("org.a11y.Bus", ":1.9", new))


def main():
    seeds = [
        b"\1\0" + conversation("unix:path=/run/user/1000/at-spi/bus_0"),
        b"\7\1" + conversation("tcp:host=x\x1b]2;t\x07\nline") + changed() + reply(7, "a{sv}", b"\0" * 8),
        b"\0\2" + conversation("unix:abstract=/tmp/a", big=True) + changed() + owner(""),
        b"\3\3" + conversation("unix:path=/a", enabled=0) + owner(":1.10") + error(7, "org.x.Error"),
        b"\5\0" + OK + error(1, "org.freedesktop.DBus.Error.AccessDenied") + error(4, "x.NameHasNoOwner"),
        b"\2\0" + b"OK " + b"0" * 5000,
        b"\4\4" + b"REJECTED EXTERNAL\r\n",
    ]
    write("reader-corpus", seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
