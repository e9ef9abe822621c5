"""Forges object references for the program tests, as another local user
could: from a real IOR, one whose object key differs in its last byte, and
one whose key is omniORB's root-POA transient form (the ORB's start time in
seconds, a process id and a counter, 12 bytes) for a given process.

    forge_ior.py flip IOR-FILE            prints the IOR with its key changed
    forge_ior.py root IOR-FILE PID START  prints a corbaloc URL with a root key
    forge_ior.py key IOR-FILE             prints the object key in hex
"""
import binascii
import struct
import sys


def profile_key(data):
    """Offset and length of the object key of the first IIOP profile."""
    little = data[0] == 1
    u32 = "<I" if little else ">I"
    u16 = "<H" if little else ">H"
    def align(pos, base, n):
        return pos + (-(pos - base)) % n
    pos = 4
    (n,) = struct.unpack_from(u32, data, pos)
    pos = align(pos + 4 + n, 0, 4)
    pos += 4  # profile count
    pos += 4  # tag (0: IIOP)
    (length,) = struct.unpack_from(u32, data, pos)
    pos += 4
    base = pos  # the profile is an encapsulation of its own
    if data[base] != data[0]:
        raise SystemExit("mixed byte orders are not handled")
    p = base + 3
    p = align(p, base, 4)
    (n,) = struct.unpack_from(u32, data, p)
    p = align(p + 4 + n, base, 2)
    p += 2  # port
    p = align(p, base, 4)
    (keylen,) = struct.unpack_from(u32, data, p)
    return p + 4, keylen


def host_port(data):
    little = data[0] == 1
    u32 = "<I" if little else ">I"
    pos = 4
    (n,) = struct.unpack_from(u32, data, pos)
    pos += 4 + n
    pos += (-pos) % 4
    pos += 12
    base = pos
    p = base + 4
    (n,) = struct.unpack_from(u32, data, p)
    host = data[p + 4:p + 4 + n - 1].decode()
    p += 4 + n
    p += (-(p - base)) % 2
    (port,) = struct.unpack_from("<H" if little else ">H", data, p)
    return host, port


text = open(sys.argv[2]).read().strip()
data = bytearray(binascii.unhexlify(text[4:]))
if sys.argv[1] == "key":
    at, n = profile_key(data)
    print(binascii.hexlify(bytes(data[at:at + n])).decode())
elif sys.argv[1] == "flip":
    at, n = profile_key(data)
    data[at + n - 1] ^= 0x01
    print("IOR:" + binascii.hexlify(bytes(data)).decode())
else:
    host, port = host_port(data)
    pid, start = int(sys.argv[3]), int(sys.argv[4])
    key = struct.pack("<III", start, pid, 0)
    print("corbaloc::%s:%d/%s" % (host, port, "".join("%%%02x" % b for b in key)))
