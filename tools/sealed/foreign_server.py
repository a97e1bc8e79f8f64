#!/usr/bin/env python3
"""foreign_server: a server on a port the game knows that is none of ours. It answers every request with
a JSON body nobody here wrote and logs each request line, so a test that reaches it shows in the log.

Usage: foreign_server.py PORT LOG
"""
import http.server
import sys
import time

PORT, LOG = int(sys.argv[1]), sys.argv[2]
BODY = b'{"foreign": true, "status": 1, "list_data": [], "date": "foreign", "data": {}, "app": {}}'


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        with open(LOG, "a") as log:
            log.write(f"{time.time():.1f} {self.command} {self.path[:200]}\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        self.wfile.write(BODY)

    do_GET = do_POST = do_PUT = do_DELETE = answer

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
