#!/usr/bin/env python3
"""A game server's side of the VornMessage framing, for the script-side TCP client tests.

Usage: vorn_peer.py < STEPS_JSON

The framing is implemented here on its own from docs/vorn-message.md (tables, check code,
little-endian head), so the tests check the client against an independent peer. Listens on
127.0.0.1 at a port the system picks (printed as "PORT <n>"), accepts one connection, then runs
the steps, each a JSON array:
  ["send", [[main, sub, HEX], ...], [CHUNK, ...]]  frame the messages, join them into one byte
        string and send it in pieces of the given sizes (the rest in a last piece), 30 ms apart
  ["send_bad", main, sub, HEX]   a frame whose check code is off by one
  ["send_raw", HEX]              bytes as they are
  ["repeat", main, sub, SIZE, N] one frame of SIZE bytes "x", sent N times as fast as the
                                 client takes them
  ["expect", N]                  read until N whole frames came; prints for each
                                 "FRAME <main> <sub> <payload hex> <exact|DIFFERENT>" (exact: the
                                 client's bytes equal this peer's own framing of the message)
  ["eof"]                        read until the client closes; prints "EOF"
Every wait is bounded, so the peer always ends by itself.
"""
import json
import socket
import struct
import sys
import time

TIMEOUT = 10.0


def encode_byte(b):
    v = (b * 0xA7 + 0x3D) & 0xFF
    v = ((v << 3) | (v >> 5)) & 0xFF
    return v ^ 0x5A


ENCODE = [encode_byte(b) for b in range(256)]
DECODE = [0] * 256
for plain, sent in enumerate(ENCODE):
    DECODE[sent] = plain
assert sorted(ENCODE) == list(range(256))


def frame(main, sub, payload, check_delta=0):
    plain = struct.pack("<HH", main, sub) + payload
    check = (-sum(plain) + check_delta) & 0xFF
    size = 4 + len(plain)
    return struct.pack("<BBH", 0x08, check, size) + bytes(ENCODE[b] for b in plain)


def unframe(packet):
    kind, check, size = struct.unpack_from("<BBH", packet)
    body = packet[4:size]
    if kind & 0x08:
        body = bytes(DECODE[b] for b in body)
        if (check + sum(body)) & 0xFF:
            return None
    main, sub = struct.unpack_from("<HH", body)
    return main, sub, body[4:]


def main():
    steps = json.load(sys.stdin)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(TIMEOUT)
    print("PORT", server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.settimeout(TIMEOUT)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    pending = bytearray()
    for step in steps:
        op = step[0]
        if op == "send":
            data = b"".join(frame(m, s, bytes.fromhex(h)) for m, s, h in step[1])
            at = 0
            for size in step[2] if len(step) > 2 else []:
                conn.sendall(data[at:at + size])
                at += size
                time.sleep(0.03)
            conn.sendall(data[at:])
        elif op == "send_bad":
            conn.sendall(frame(step[1], step[2], bytes.fromhex(step[3]), check_delta=1))
        elif op == "send_raw":
            conn.sendall(bytes.fromhex(step[1]))
        elif op == "repeat":
            data = frame(step[1], step[2], b"x" * step[3])
            for _ in range(step[4]):
                conn.sendall(data)
        elif op == "expect":
            got = 0
            while got < step[1]:
                while len(pending) >= 4 and len(pending) >= struct.unpack_from("<H", pending, 2)[0]:
                    size = struct.unpack_from("<H", pending, 2)[0]
                    if size < 8:
                        print("BROKEN", pending.hex(), flush=True)
                        return
                    packet = bytes(pending[:size])
                    del pending[:size]
                    message = unframe(packet)
                    if message is None:
                        print("BADCHECK", packet.hex(), flush=True)
                    else:
                        m, s, payload = message
                        exact = "exact" if frame(m, s, payload) == packet else "DIFFERENT"
                        print("FRAME", m, s, payload.hex() or "-", exact, flush=True)
                    got += 1
                if got >= step[1]:
                    break
                chunk = conn.recv(65536)
                if not chunk:
                    break
                pending.extend(chunk)
        elif op == "eof":
            while True:
                try:
                    chunk = conn.recv(65536)
                except (ConnectionResetError, socket.timeout):
                    chunk = b""
                if not chunk:
                    break
            print("EOF", flush=True)
        else:
            raise ValueError("unknown step " + op)
    print("DONE", flush=True)


if __name__ == "__main__":
    main()
