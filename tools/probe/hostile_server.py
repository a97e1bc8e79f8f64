#!/usr/bin/env python3
"""A web server that answers the game the way a broken or hostile one would.

usage: hostile_server.py PORT MODE

Every request (the web API, the media host, the ads servers) gets the same treatment:
  wrongtypes   JSON objects whose every value has the wrong type
  notobject    JSON that is a number, a string or an array instead of an object
  truncated    a Content-Length of 100000 and then 100 bytes, then the connection closes
  endless      a chunked body of JSON-looking bytes that never ends
  silent       the connection is accepted and never answered
  slowdrip     a valid reply sent one byte a second
  redirectloop a 302 to itself, forever
  huge         a 12 MB JSON object
  emptyok      {"result":1,"data":{}} to everything: success with nothing in it
  notasong     200 with random bytes (for the song files: no MIDI, no MP3)
  badmidi      a real MP3 (MP3 env var) for addresses ending in .mp3, random bytes for the rest
  html         a 200 HTML error page
  status500    a 500 with an empty body
"""
import json
import os
import socketserver
import sys
import time
from http.server import BaseHTTPRequestHandler, HTTPServer

PORT = int(sys.argv[1])
MODE = sys.argv[2]

WRONG = {"result": "yes", "data": 7, "error": [1], "songs": "none", "user": "x", "UserId": {"a": 1},
         "jewel": [], "list": {"a": None}, "DateLast": 1.5, "IdMusic": [None], "Data": 5, "Background": {},
         "total": "many", "rank": [], "isLoad": "maybe", "rules": 3, "ads": "x"}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (MODE, fmt % args))

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(min(length, 1 << 20))

    def send(self, status, data, ctype="application/json", length=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        self.wfile.write(data)

    def answer(self):
        self.body()
        try:
            if MODE == "wrongtypes":
                self.send(200, json.dumps(WRONG).encode())
            elif MODE == "notobject":
                self.send(200, b"[1,2,3]" if "action" in self.path else b"42")
            elif MODE == "truncated":
                self.send(200, b'{"result":1,"data":{"' + b"a" * 90, length=100000)
                self.wfile.flush()
                self.close_connection = True
            elif MODE == "endless":
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b'{"a":[' * 1000
                while True:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            elif MODE == "silent":
                time.sleep(3600)
            elif MODE == "slowdrip":
                data = b'{"result":1,"data":{}}'
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data) * 100))
                self.end_headers()
                for _ in range(100):
                    for b in data:
                        self.wfile.write(bytes([b]))
                        self.wfile.flush()
                        time.sleep(1)
            elif MODE == "redirectloop":
                self.send_response(302)
                self.send_header("Location", self.path)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif MODE == "emptyok":
                self.send(200, b'{"result":1,"data":{}}')
            elif MODE == "huge":
                self.send(200, b'{"result":1,"data":{"x":"' + b"y" * (12 << 20) + b'"}}')
            elif MODE == "notasong":
                self.send(200, os.urandom(300000), "application/octet-stream")
            elif MODE == "badmidi":
                if self.path.endswith(".mp3"):
                    self.send(200, open(os.environ["MP3"], "rb").read(), "audio/mpeg")
                else:
                    self.send(200, b"MThd" + os.urandom(3000), "audio/midi")
            elif MODE == "html":
                self.send(200, b"<html><body>502 Bad Gateway</body></html>", "text/html")
            elif MODE == "status500":
                self.send(500, b"")
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_GET = answer
    do_POST = answer


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    print(f"hostile server on 127.0.0.1:{PORT}, mode {MODE}", flush=True)
    Server(("127.0.0.1", PORT), Handler).serve_forever()
