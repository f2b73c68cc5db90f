#!/usr/bin/env python3
"""Scripted socket peer for the socket module tests.

Usage: socket_peer.py tcp|udp < STEPS_JSON

Listens on 127.0.0.1 (a system-chosen port, printed as "PORT <n>"), then runs the steps, each a
JSON array:
  ["send", HEX]        send the bytes (tcp: on the connection; udp: one datagram to the client)
  ["send_other", HEX]  udp: one datagram to the client from a second socket
  ["repeat", HEX, N]   tcp: send the bytes N times
  ["wait", N]          tcp: until N bytes in all came from the client; udp: until N datagrams
  ["sleep", MS]
  ["close"]            tcp: close the connection
  ["eof"]              tcp: read until the client closes, then print "EOF"
  ["accept"]           tcp: accept the next connection
  ["serve", N]         tcp: accept further connections and read from all of them until N
                       bytes came on one, which becomes the connection; prints
                       "CONNECTIONS <accepted> <closed by the client>"
At the end it prints "RECV <hex of every byte received>". Every wait is bounded, so the peer
always ends by itself.
"""
import json
import select
import socket
import sys
import time

TIMEOUT = 10.0


def run_tcp(steps):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(TIMEOUT)
    print("PORT", server.getsockname()[1], flush=True)
    received = bytearray()

    def accept():
        conn, _ = server.accept()
        conn.settimeout(TIMEOUT)
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return conn

    conn = accept()
    for step in steps:
        op = step[0]
        if op == "send":
            conn.sendall(bytes.fromhex(step[1]))
        elif op == "repeat":
            data = bytes.fromhex(step[1])
            for _ in range(step[2]):
                conn.sendall(data)
        elif op == "wait":
            while len(received) < step[1]:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                received.extend(chunk)
        elif op == "sleep":
            time.sleep(step[1] / 1000.0)
        elif op == "close":
            conn.close()
        elif op == "eof":
            while True:
                try:
                    chunk = conn.recv(65536)
                except ConnectionResetError:
                    chunk = b""
                if not chunk:
                    break
                received.extend(chunk)
            print("EOF", flush=True)
        elif op == "accept":
            conn = accept()
        elif op == "serve":
            conn = serve(server, conn, step[1], received, accept)
        else:
            raise ValueError("unknown step " + op)
    print("RECV", received.hex(), flush=True)


def serve(server, first, wanted, received, accept):
    conns = {first: bytearray()}
    accepted, closed = 1, 0
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        readable, _, _ = select.select([server] + list(conns), [], [], 0.1)
        for sock in readable:
            if sock is server:
                conns[accept()] = bytearray()
                accepted += 1
                continue
            try:
                chunk = sock.recv(65536)
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                del conns[sock]
                closed += 1
                continue
            conns[sock].extend(chunk)
            if len(conns[sock]) >= wanted:
                received.extend(conns[sock])
                print("CONNECTIONS", accepted, closed, flush=True)
                return sock
    raise OSError("serve: no connection sent enough bytes")


def run_udp(steps):
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    server.settimeout(TIMEOUT)
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print("PORT", server.getsockname()[1], flush=True)
    received = bytearray()
    client = None
    for step in steps:
        op = step[0]
        if op == "send":
            server.sendto(bytes.fromhex(step[1]), client)
        elif op == "send_other":
            other.sendto(bytes.fromhex(step[1]), client)
        elif op == "wait":
            for _ in range(step[1]):
                data, client = server.recvfrom(65536)
                received.extend(data)
        elif op == "sleep":
            time.sleep(step[1] / 1000.0)
        else:
            raise ValueError("unknown step " + op)
    print("RECV", received.hex(), flush=True)


def main():
    mode, steps = sys.argv[1], json.loads(sys.stdin.read())
    try:
        (run_tcp if mode == "tcp" else run_udp)(steps)
    except (OSError, ValueError) as error:
        print("ERROR", error, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
