"""D-Bus messages as bytes, for the tests' buses and seeds: what the program
is told, laid out by hand so that a test can also lay out what a real bus
never would."""

import struct


class Out:
    """Bytes being laid out, little-endian unless big."""

    def __init__(self, big=False):
        self.b = bytearray()
        self.e = ">" if big else "<"

    def pad(self, n):
        self.b += b"\0" * ((-len(self.b)) % n)

    def byte(self, v):
        self.b.append(v)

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


def message(kind, serial, fields, signature="", body=b"", big=False):
    """A message of kind (1 call, 2 reply, 3 error, 4 signal) with header
    fields (code, type, value): a str for types s, o and g, an int for u, else
    the value's bytes already laid out (from an 8-aligned start for a struct)."""
    f = Out(big)
    for code, typ, value in fields + ([(8, "g", signature)] if signature else []):
        f.pad(8)
        f.byte(code)
        f.sig(typ)
        if typ in ("s", "o"):
            f.str(value)
        elif typ == "g":
            f.sig(value)
        elif typ == "u":
            f.u32(value)
        else:
            if typ.startswith("("):
                f.pad(8)
            f.b += value
    m = Out(big)
    m.b += (b"B" if big else b"l") + bytes([kind, 0, 1])
    m.u32(len(body))
    m.u32(serial)
    m.u32(len(f.b))
    m.b += f.b
    m.pad(8)
    return bytes(m.b) + bytes(body)


def strings(*values, big=False):
    """Strings one after another, as a body of signature "s" * len(values)."""
    o = Out(big)
    for v in values:
        o.str(v)
    return bytes(o.b)
