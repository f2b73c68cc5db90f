#!/usr/bin/env python3
"""HTTP peer for the web service and download queue tests: everything the engine's web peer
(tests/engine/net/web_peer.py) serves, plus

  /store/<key>              PUT keeps the body and its Content-Type; GET returns them (404
                            before any PUT)
  /flaky?id=K&n=N           N pattern bytes; the first request for K sends half of them and
                            drops the connection, later ones send all
  /hits?path=P              how many requests for the exact path-and-query P came in

Prints "PORT <n>" first and stops by itself after --lifetime seconds.
"""
import argparse
import os
import socket
import sys
import threading
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "engine", "net"))
import web_peer  # noqa: E402

stored = {}
hits = {}
lock = threading.Lock()


class Handler(web_peer.Handler):
    def handle_any(self):
        with lock:
            hits[self.path] = hits.get(self.path, 0) + 1
        url = urlparse(self.path)
        query = {k: v[-1] for k, v in parse_qs(url.query).items()}
        if url.path.startswith("/store/"):
            key = url.path[len("/store/"):]
            if self.command == "PUT":
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                with lock:
                    stored[key] = (body, self.headers.get("Content-Type"))
                self.send_body(201, b"stored")
                return
            with lock:
                entry = stored.get(key)
            if entry is None:
                self.send_body(404, b"nothing stored")
                return
            body, content_type = entry
            extra = [("X-Stored-Content-Type", content_type if content_type is not None else "-")]
            self.send_body(200, body, "application/octet-stream", extra)
        elif url.path == "/flaky":
            total = int(query.get("n", "1000"))
            with lock:
                first = hits[self.path] == 1
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(total))
            self.end_headers()
            if first:
                self.wfile.write(web_peer.pattern_bytes(0, total // 2))
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
            else:
                self.stream_pattern(total)
        elif url.path == "/hits":
            with lock:
                count = hits.get(query.get("path", ""), 0)
            self.send_body(200, str(count).encode())
        else:
            super().handle_any()

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
