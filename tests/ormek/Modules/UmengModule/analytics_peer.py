#!/usr/bin/env python3
"""The cloud server's analytics endpoint, for the analytics tests. Listens on 127.0.0.1 on a free
port, prints "PORT <n>" on its first output line and serves:

  POST /v1/analytics:upload   {"installId", "source": "firebase"|"umeng", "events": [...]}, at
                              most 500 events and 1 MiB; answers {"accepted": n}, 400 with the
                              error shape for a malformed body, 429 for the first --busy requests
  GET /received               every accepted body so far, as a JSON array

It stops by itself after --lifetime seconds (default 300).
"""
import argparse
import json
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

received = []
lock = threading.Lock()
state = {"busy": 0}


def error(handler, code, message):
    body = json.dumps({"error": {"code": code, "message": message}}).encode()
    handler.send_response(code)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, obj):
        body = json.dumps(obj).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path != "/received":
            return error(self, 404, "NOT_FOUND")
        with lock:
            self.answer(received)

    def do_POST(self):
        if self.path != "/v1/analytics:upload":
            return error(self, 404, "NOT_FOUND")
        length = int(self.headers.get("Content-Length", "0"))
        if length > 1 << 20:
            return error(self, 400, "PAYLOAD_TOO_LARGE")
        raw = self.rfile.read(length)
        with lock:
            if state["busy"] > 0:
                state["busy"] -= 1
                return error(self, 429, "TOO_MANY_ATTEMPTS_TRY_LATER")
        try:
            body = json.loads(raw)
        except ValueError:
            return error(self, 400, "INVALID_JSON")
        events = body.get("events") if isinstance(body, dict) else None
        if (not isinstance(body, dict) or not isinstance(body.get("installId"), str)
                or body.get("source") not in ("firebase", "umeng")
                or not isinstance(events, list) or len(events) > 500
                or not all(isinstance(e, dict) for e in events)):
            return error(self, 400, "INVALID_ARGUMENT")
        with lock:
            received.append(body)
        self.answer({"accepted": len(events)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--busy", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    state["busy"] = args.busy
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    time.sleep(args.lifetime)


if __name__ == "__main__":
    main()
