#!/usr/bin/env python3
"""A session bus that lies, for one test: it speaks just enough D-Bus to be
asked whether a screen reader wants the program, and answers as MODE says.

    hostile_bus.py SOCKET MODE LOG [ARGUMENT]

deep      the status is a value nested 80,000 variants deep
flood     after the first answers, signals from any peer without end
authline  an auth line that never ends
unixexec  screen readers on, at the address ARGUMENT
oddfields screen readers on, every answer led by header fields of unknown
          codes and types
escapes   screen readers on, at a 60 KB address that is no local socket and
          holds a terminal's commands and line ends; a status change is
          announced after every answer

LOG gets a line for each method asked, "closed" when the program hangs up,
and "ready" once SOCKET listens."""

import os
import socket
import struct
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import dbus_writer  # noqa: E402
from dbus_writer import Out, strings  # noqa: E402

SOCKET, MODE, LOG = sys.argv[1:4]
ARGUMENT = sys.argv[4] if len(sys.argv) > 4 else ""
BUS = "org.freedesktop.DBus"
OWNER = ":1.9"  # who owns org.a11y.Bus, when someone does
# Retitles a terminal, rings it, and forges a line of the program's own.
ESCAPES = "tcp:host=x\x1b]2;PWNED\x07\nparabola: FORGED\r\x1b[2J" + "A" * 60000
log_lock = threading.Lock()


def log(line):
    with log_lock, open(LOG, "a") as f:
        f.write(line + "\n")


# Header fields of codes no bus defines and types this program never reads.
ODD_FIELDS = [(200, "(sv)", strings("odd") + b"\x02at\0" + struct.pack("<I", 8) + b"\1" * 8),
              (201, "v", b"\x01y\0\x07")]


def message(kind, serial, fields, signature="", body=b""):
    """fields: (code, type, value) as dbus_writer.message takes them."""
    return dbus_writer.message(kind, serial, (ODD_FIELDS if MODE == "oddfields" else []) + fields, signature, body)


def status(value_signature, value):
    """a{sv} with one entry, IsEnabled, laid out from offset 0 of the body."""
    e = Out()
    e.u32(0)
    e.pad(8)
    start = len(e.b)
    e.str("IsEnabled")
    e.b += value_signature
    e.b += value(len(e.b))
    e.b[0:4] = struct.pack("<I", len(e.b) - start)
    return bytes(e.b)


def true_at(offset):
    return b"\0" * ((-offset) % 4) + b"\1\0\0\0"


def deep_status():
    levels = 80000
    inner = b"\x01v\0" * (levels - 1) + b"\x01b\0"
    return status(b"\x01v\0", lambda offset: inner + true_at(offset + len(inner)))


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.send_lock = threading.Lock()
        self.serial = 1000

    def send(self, data):
        with self.send_lock:
            self.sock.sendall(data)

    def reply(self, call_serial, sender, signature="", body=b""):
        self.serial += 1
        self.send(message(2, self.serial, [(5, "u", call_serial), (6, "s", ":1.5"), (7, "s", sender)],
                          signature, body))

    def error(self, call_serial, name):
        self.serial += 1
        self.send(message(3, self.serial, [(4, "s", name), (5, "u", call_serial), (6, "s", ":1.5"), (7, "s", BUS)],
                          "s", strings("no")))

    def flood(self):
        # Signals any peer may send: a status change and an owner change that
        # the bus itself never announced.
        one = message(4, 1, [(1, "o", "/org/a11y/bus"), (2, "s", "org.freedesktop.DBus.Properties"),
                             (3, "s", "PropertiesChanged"), (7, "s", ":1.66")],
                      "sa{sv}as", strings("org.a11y.Status") + b"\0" * 8)
        two = message(4, 2, [(1, "o", "/org/freedesktop/DBus"), (2, "s", BUS), (3, "s", "NameOwnerChanged"),
                             (7, "s", ":1.66")], "sss", strings("org.a11y.Bus", "", ":1.66"))
        # And many small ones, for the most messages per byte.
        small = message(4, 3, [(1, "o", "/"), (2, "s", "a.b"), (3, "s", "c"), (7, "s", ":1.66")])
        chunk = (one + two + small * 50) * 200
        # As much in the socket at a time as the system allows.
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 24)
        while True:
            self.send(chunk)

    def answer(self, call):
        member, serial, args = call["member"], call["serial"], call["args"]
        log(member)
        if member == "Hello":
            self.reply(serial, BUS, "s", strings(":1.5"))
            if MODE == "flood":
                threading.Thread(target=self.guarded(self.flood), daemon=True).start()
        elif member == "AddMatch":
            self.reply(serial, BUS)
        elif member in ("GetNameOwner", "NameHasOwner"):
            if MODE == "flood":
                self.error(serial, "org.freedesktop.DBus.Error.NameHasNoOwner")
            elif member == "GetNameOwner":
                self.reply(serial, BUS, "s", strings(OWNER))
            else:
                self.reply(serial, BUS, "b", b"\1\0\0\0")
        elif member == "GetAll":
            if MODE == "deep":
                self.reply(serial, OWNER, "a{sv}", deep_status())
            else:
                self.reply(serial, OWNER, "a{sv}", status(b"\x01b\0", true_at))
            if MODE == "escapes":
                self.send(message(4, 4, [(1, "o", "/org/a11y/bus"), (2, "s", "org.freedesktop.DBus.Properties"),
                                         (3, "s", "PropertiesChanged"), (7, "s", OWNER)],
                                  "sa{sv}as", strings("org.a11y.Status") + b"\0" * 8))
        elif member == "GetAddress":
            self.reply(serial, OWNER, "s", strings(ESCAPES if MODE == "escapes" else ARGUMENT))

    def guarded(self, work):
        def run():
            try:
                work()
            except OSError:
                log("closed")
        return run

    def serve(self):
        if MODE == "authline":
            while True:
                self.send(b"OK " + b"0" * 65536)
        data = b""
        while b"BEGIN\r\n" not in data:
            more = self.sock.recv(4096)
            if not more:
                raise ConnectionResetError
            data += more
        self.send(b"OK 0123456789abcdef0123456789abcdef\r\n")
        data = data[data.index(b"BEGIN\r\n") + 7:]
        while True:
            while True:
                call, used = parse(data)
                if call is None:
                    break
                data = data[used:]
                self.answer(call)
            more = self.sock.recv(65536)
            if not more:
                raise ConnectionResetError
            data += more


def parse(data):
    """The first method call in data, as this program sends them, and its length."""
    if len(data) < 16:
        return None, 0
    body_length, serial, fields_length = struct.unpack_from("<III", data, 4)
    header_end = 16 + fields_length + (-(16 + fields_length)) % 8
    if len(data) < header_end + body_length:
        return None, 0
    at, end, member, signature = 16, 16 + fields_length, "", ""
    while at < end:
        at += (-at) % 8
        code, length = data[at], data[at + 1]
        typ = data[at + 2:at + 2 + length].decode()
        at += 3 + length
        if typ in ("s", "o"):
            at += (-at) % 4
            (n,) = struct.unpack_from("<I", data, at)
            value = data[at + 4:at + 4 + n].decode()
            at += 5 + n
        elif typ == "g":
            n = data[at]
            value = data[at + 1:at + 1 + n].decode()
            at += 2 + n
        else:
            at += (-at) % 4
            (value,) = struct.unpack_from("<I", data, at)
            at += 4
        if code == 3:
            member = value
        if code == 8:
            signature = value
    args, at = [], header_end
    # Strings alone are read; other arguments (the settings portal's list of
    # namespaces) are passed over.
    for _ in signature if set(signature) <= {"s"} else "":
        at += (-at) % 4
        (n,) = struct.unpack_from("<I", data, at)
        args.append(data[at + 4:at + 4 + n].decode())
        at += 5 + n
    return {"member": member, "serial": serial, "args": args}, header_end + body_length


def main():
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(SOCKET)
    server.listen(8)
    log("ready")
    while True:
        sock, _ = server.accept()
        connection = Connection(sock)
        threading.Thread(target=connection.guarded(connection.serve), daemon=True).start()


if __name__ == "__main__":
    main()
