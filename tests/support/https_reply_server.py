#!/usr/bin/env python3
"""A scripted HTTPS server on 127.0.0.1 for the tests (HttpsReplyServer.hpp drives it).

Arguments: certificate, key, replies file, requests file. It prints "PORT <n>" once it listens.
Each request is appended to the requests file as a JSON line (the body in hex, byte for byte), then answered with the reply of the
longest path prefix in the replies file (read again for every request):
  {"/ok": {"status": 200, "bodyHex": "7b7d", "contentType": "application/json", "headers": {}},
   "/slow": {"action": "never"},   # read the request, answer nothing until the client hangs up
   "/drop": {"action": "close"}}   # close the connection without an answer
A connection the client closed while held by "never" is recorded as {"event": "closed"}.
"""

import json
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CERT, KEY, REPLIES, REQUESTS = sys.argv[1:5]
LOCK = threading.Lock()


def record(entry):
    with LOCK, open(REQUESTS, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


def reply_for(path):
    try:
        with open(REPLIES, encoding="utf-8") as source:
            replies = json.load(source)
    except (OSError, ValueError):
        replies = {}
    best = None
    for prefix, reply in replies.items():
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, reply)
    return best[1] if best else {"status": 404, "body": ""}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        record({"event": "request", "method": self.command, "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()], "bodyHex": body.hex()})
        reply = reply_for(self.path)
        action = reply.get("action", "answer")
        if action == "never":
            try:
                while self.connection.recv(1024):
                    pass
            except OSError:
                pass
            record({"event": "closed", "path": self.path})
            self.close_connection = True
            return
        if action == "close":
            self.close_connection = True
            return
        data = bytes.fromhex(reply.get("bodyHex", ""))
        self.send_response(reply.get("status", 200))
        for name, value in reply.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", reply.get("contentType", "application/json"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
