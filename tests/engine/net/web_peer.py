#!/usr/bin/env python3
"""HTTP peer for the web request tests and benchmark. Listens on 127.0.0.1 on a free port,
prints "PORT <n>" on the first line of its output and serves:

  /status/<code>            that status with the body "status <code>" (none for 204 and 304);
                            301/302/303/307/308 point at /status/200
  /redirect?to=URL          302 to URL
  /echo                     any method: JSON of the method, headers, body and multipart parts
  /bytes?n=N                N bytes of the pattern i % 251, streamed
  /hold?id=K&n=N            N pattern bytes: the first half, then waits for /release?id=K
  /release?id=K             lets /hold?id=K finish
  /broken?n=N&send=M        announces N bytes, sends M and drops the connection
  /silent                   reads the request and never answers

It stops by itself after --lifetime seconds (default 300) so a lost test cannot leave it behind.
"""
import argparse
import base64
import email.parser
import email.policy
import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

PATTERN = bytes(i % 251 for i in range(251 * 1024))
releases = {}
releases_lock = threading.Lock()


def release_event(key):
    with releases_lock:
        return releases.setdefault(key, threading.Event())


def pattern_bytes(start, count):
    """count bytes of the pattern starting at offset start."""
    out = bytearray()
    while count > 0:
        offset = start % 251
        piece = PATTERN[offset:offset + min(count, len(PATTERN) - offset)]
        out += piece
        start += len(piece)
        count -= len(piece)
    return bytes(out)


def parse_multipart(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    parts = []
    for part in message.iter_parts():
        payload = part.get_payload(decode=True) or b""
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get_content_type() if part.get("Content-Type") else None,
            "data": base64.b64encode(payload).decode("ascii"),
        })
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def send_body(self, code, body, content_type="text/plain", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def stream_pattern(self, total, start=0, chunk=256 * 1024):
        sent = start
        while sent < total:
            n = min(chunk, total - sent)
            self.wfile.write(pattern_bytes(sent, n))
            sent += n

    def handle_any(self):
        url = urlparse(self.path)
        query = {k: v[-1] for k, v in parse_qs(url.query).items()}
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""

        if url.path.startswith("/status/"):
            code = int(url.path.rsplit("/", 1)[1])
            extra = [("Location", "/status/200")] if code in (301, 302, 303, 307, 308) else []
            body = b"" if code in (204, 304) else ("status %d" % code).encode()
            self.send_body(code, body, extra=extra)
        elif url.path == "/redirect":
            self.send_body(302, b"moved", extra=[("Location", query.get("to", "/"))])
        elif url.path == "/echo":
            reply = {
                "method": self.command,
                "path": self.path,
                "headers": {k: v for k, v in self.headers.items()},
                "body": base64.b64encode(body).decode("ascii"),
            }
            content_type = self.headers.get("Content-Type", "")
            if content_type.startswith("multipart/form-data"):
                reply["parts"] = parse_multipart(content_type, body)
            self.send_body(200, json.dumps(reply).encode(), "application/json")
        elif url.path == "/bytes":
            total = int(query.get("n", "0"))
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(total))
            self.end_headers()
            self.stream_pattern(total)
        elif url.path == "/hold":
            total = int(query.get("n", "1000"))
            half = total // 2
            self.send_response(200)
            self.send_header("Content-Length", str(total))
            self.end_headers()
            self.wfile.write(pattern_bytes(0, half))
            self.wfile.flush()
            release_event(query.get("id", "")).wait(60)
            self.wfile.write(pattern_bytes(half, total - half))
        elif url.path == "/release":
            release_event(query.get("id", "")).set()
            self.send_body(200, b"released")
        elif url.path == "/broken":
            total = int(query.get("n", "1000"))
            send = int(query.get("send", "0"))
            self.send_response(200)
            self.send_header("Content-Length", str(total))
            self.end_headers()
            self.wfile.write(pattern_bytes(0, send))
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        elif url.path == "/endless":
            # No length: the body ends when the connection does, which here is never.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            self.close_connection = True
            sent = 0
            try:
                while True:
                    self.wfile.write(pattern_bytes(sent, 65536))
                    sent += 65536
            except OSError:
                pass
        elif url.path == "/silent":
            time.sleep(60)
            self.close_connection = True
        else:
            self.send_body(404, b"not found")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    ThreadingHTTPServer.request_queue_size = 128  # many requests connect at once
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
