#!/usr/bin/env python3
"""A static resource server for the version manager tests: serves the files of --directory
on 127.0.0.1 (port --port, 0 for a free one), prints "PORT <n>" first, and answers

  /__log                  JSON list of the paths requested so far (its own requests left out)
  /__hold?path=P          from now on, a GET of P sends the first half of the file, then waits
                          for /__release?path=P before sending the rest
  /__release?path=P       lets held and later GETs of P through whole

A missing file is a 404. It stops by itself after --lifetime seconds.
"""
import argparse
import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlparse

lock = threading.Lock()
requested = []
holds = {}  # path -> Event set once released


class Handler(BaseHTTPRequestHandler):
    directory = "."

    def log_message(self, *args):
        pass

    def send_body(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urlparse(self.path)
        query = {k: v[-1] for k, v in parse_qs(url.query).items()}
        if url.path == "/__log":
            with lock:
                body = json.dumps(requested).encode()
            self.send_body(200, body, "application/json")
            return
        if url.path == "/__hold":
            with lock:
                holds[query.get("path", "")] = threading.Event()
            self.send_body(200, b"held")
            return
        if url.path == "/__release":
            with lock:
                event = holds.get(query.get("path", ""))
            if event:
                event.set()
            self.send_body(200, b"released")
            return
        with lock:
            requested.append(url.path)
            hold = holds.get(url.path)
        rel = unquote(url.path).lstrip("/")
        full = os.path.realpath(os.path.join(self.directory, rel))
        root = os.path.realpath(self.directory)
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            self.send_body(404, b"not found", "text/plain")
            return
        with open(full, "rb") as f:
            body = f.read()
        try:
            if hold is None or hold.is_set():
                self.send_body(200, body)
                return
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            half = len(body) // 2
            self.wfile.write(body[:half])
            self.wfile.flush()
            hold.wait()
            self.wfile.write(body[half:])
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    Handler.directory = args.directory
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
