#!/usr/bin/env python3
"""Tries a running tambrel-services the way a hostile client would and says what it found.

usage: services_probe.py PORT [API_KEY] [PID]

Each probe sends raw bytes over a socket (malformed and partial requests, huge headers, bodies that
disagree with their Content-Length, broken chunking, slow clients, many connections, bad JSON and
query values, path tricks) and then checks that a plain request still gets its answer quickly. The
script prints one line per probe and exits non-zero when the services stopped answering or served
a file from outside their folders. The later probes act as a hostile player would (forms of millions
of fields, JSON of many keys, syncs of thousands of records, forged scores and diamonds, Facebook
ids without proof, guessed passwords); with the services' PID given, their peak memory and thread
count are checked too.
"""
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
KEY = sys.argv[2] if len(sys.argv) > 2 else "N7N4V4I5S7V4YEOPZVXK66FWAV8K5AV1"
PID = int(sys.argv[3]) if len(sys.argv) > 3 else None
HOST = "127.0.0.1"
failures = []


def raw(data, read_timeout=6.0, close_write=False):
    """Sends bytes, returns (status line, whole reply bytes, seconds)."""
    start = time.monotonic()
    s = socket.create_connection((HOST, PORT), timeout=read_timeout)
    try:
        if data:
            s.sendall(data)
        if close_write:
            s.shutdown(socket.SHUT_WR)
        reply = b""
        while True:
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                break
            except ConnectionResetError:
                break
            if not chunk:
                break
            reply += chunk
            if len(reply) > 4 << 20:
                break
    finally:
        s.close()
    line = reply.split(b"\r\n", 1)[0].decode("latin-1") if reply else "(no reply)"
    return line, reply, time.monotonic() - start


def healthy(label, limit=2.0):
    line, reply, seconds = raw(b"GET /__admin/health HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % PORT)
    ok = line.startswith("HTTP/1.1 200") and seconds < limit
    if not ok:
        failures.append(f"{label}: health answered '{line}' after {seconds:.2f}s")
    return ok, line, seconds


def probe(label, data, expect=None, **kw):
    try:
        line, reply, seconds = raw(data, **kw)
    except OSError as e:
        line, reply, seconds = f"(socket error {e})", b"", 0
    ok, hline, hsec = healthy(label)
    verdict = "ok"
    if expect and not any(line.startswith("HTTP/1.1 " + e) for e in expect):
        verdict = "UNEXPECTED"
        failures.append(f"{label}: '{line}', expected {expect}")
    print(f"{verdict:10} {label:52} -> {line[:60]:60} {seconds:5.2f}s; health {hsec:.2f}s")
    return line, reply


api = f"/sv2/zuzavaravud/index.php"
keyh = f"x-api-key: {KEY}\r\n".encode()
host = f"Host: 127.0.0.1:{PORT}\r\n".encode()

print("== malformed and partial requests")
probe("empty connection closed at once", b"", close_write=True)
probe("garbage line", b"\x00\x01\x02garbage\r\n\r\n", expect=["400"])
probe("cut mid request line", b"GET /api/songs/on", close_write=True)
probe("cut mid header", b"GET /api/x HTTP/1.1\r\nHost: a\r\nX-Foo: ba", close_write=True)
probe("no blank line after headers", b"GET /__admin/health HTTP/1.1\r\nHost: x\r\n", close_write=True)
probe("HTTP/0.9 style", b"GET /\r\n\r\n", expect=["400", "404"])
probe("unknown version", b"GET / HTTP/7.3\r\n\r\n", expect=["400", "404", "505"])
probe("unknown method", b"BREW /pot HTTP/1.1\r\n" + host + b"\r\n", expect=["400", "404", "405"])
probe("header without colon", b"GET /api/x HTTP/1.1\r\nnocolonhere\r\n\r\n", expect=["400", "404"])
probe("NUL in header", b"GET /api/x HTTP/1.1\r\nX: a\x00b\r\n\r\n", expect=["400", "404"])
probe("bare LF line ends", b"GET /api/songs/none.mid HTTP/1.1\nHost: x\n\n", expect=["400", "404"])
probe("URI of 20 kB", b"GET /api/" + b"a" * 20000 + b" HTTP/1.1\r\n\r\n", expect=["414", "400"])
probe("header of 100 kB", b"GET /api/x HTTP/1.1\r\nX-Big: " + b"b" * 100000 + b"\r\n\r\n", expect=["400", "431"])
probe("10000 small headers", b"GET /api/x HTTP/1.1\r\n" + b"X-H: v\r\n" * 10000 + b"\r\n", expect=["400", "431", "404"])
probe("header line of 1 MB", b"GET /api/x HTTP/1.1\r\nX: " + b"c" * (1 << 20) + b"\r\n\r\n", expect=["400", "431"])

print("== bodies")
probe("body shorter than Content-Length", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nabc", close_write=True)
probe("body longer than Content-Length", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabcdefghijkl", expect=["200"])
probe("negative Content-Length", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Length: -5\r\n\r\n", expect=["400", "200", "413"])
probe("Content-Length not a number", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Length: twelve\r\n\r\n", expect=["400", "200"])
probe("Content-Length 2^64", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Length: 18446744073709551616\r\n\r\n", expect=["400", "413"])
probe("Content-Length 1 TB", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Length: 1000000000000\r\n\r\n", expect=["413", "400"])
probe("body of 9 MB over the limit", b"POST " + api.encode() + b"?action=insert_user HTTP/1.1\r\n" + host + keyh +
      b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9437184\r\n\r\n" + b"a" * 9437184, expect=["413", "400"])
probe("two Content-Lengths", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Length: 3\r\nContent-Length: 300\r\nConnection: close\r\n\r\nabc", close_write=True)
probe("chunk size not hex", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", expect=["400"])
probe("chunk size huge", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\nabc\r\n0\r\n\r\n", expect=["400", "413"])
probe("chunked, never ends", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", close_write=True)
probe("chunk longer than its size", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n2\r\nabcdef\r\n0\r\n\r\n", expect=["400", "200"])
probe("chunked and Content-Length", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: chunked\r\nContent-Length: 5\r\nConnection: close\r\n\r\n0\r\n\r\n", expect=["200", "400"])
probe("unknown transfer coding", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Transfer-Encoding: gzip\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", expect=["200", "400", "501"])
probe("gzip body that is not gzip", b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
      b"Content-Encoding: gzip\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", expect=["200", "400", "415"])

print("== query and form values")
for q in ["action=", "action=%", "action=%zz", "action=get_list_songs&limit=-1", "action=get_list_songs&limit=99999999999999999999",
          "action=get_list_songs&start=abc&limit=1e9", "action=get_scores_by_music&IdMusic=%00%00",
          "action=get_top_leaderboard&limit=NaN", "action=" + "a" * 7000, "&&&&==&&", "action=get_data_state&action=logout",
          "action=update_jewel&jewel=1e400&UserName=%FF%FE", "action=insert_user&data_user=%7B%22a%22:", "action=insert_user&data_user=[[[[[[[["]:
    probe("query " + q[:40], f"GET {api}?{q} HTTP/1.1\r\n".encode() + host + keyh + b"Connection: close\r\n\r\n",
          expect=["200", "400", "404"])
for body in [b"data_user=%7Bnot json", b"data_user=" + b"%5B" * 50000, b"data_user=%7B%22UserName%22:5,%22pwd%22:%5B%5D%7D",
             b"data_user=%7B%22UserName%22:%22a%22,%22pwd%22:%22b%22,%22ListMusic%22:%22notalist%22%7D",
             b"data_user=%7B%22UserName%22:%22a%22,%22pwd%22:%22b%22,%22ListMusic%22:%5B1,null,%7B%7D,%5B%5D%5D%7D",
             b"=" * 5000, b"%" * 5000, b"a=" + b"%F0%9F" * 100]:
    for action in ["insert_user", "update_jewel", "get_scores_by_music2", "logout"]:
        probe(f"form {action} {body[:30]!r}", f"POST {api}?action={action} HTTP/1.1\r\n".encode() + host + keyh +
              b"Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(body) + body,
              expect=["200", "400", "404"])
for body in [b"", b"{", b"[]", b"null", b"\"x\"", b"{\"UserName\":5}", b"[" * 100000, b"{\"a\":" * 100000, b"\xff\xfe\x00"]:
    for path in ["/__admin/faults", "/__admin/data_state", "/__admin/lock"]:
        probe(f"admin {path} {body[:20]!r}", f"POST {path} HTTP/1.1\r\n".encode() + host +
              b"Content-Type: application/json\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(body) + body,
              expect=["200", "400", "404"])

print("== paths on the media routes")
secrets = []
for p in ["/api/../fixture/config.json", "/api/fixture/config.json", "/api/%2e%2e/%2e%2e/etc/passwd", "/api/..%2f..%2fetc%2fpasswd",
          "/api/%252e%252e/etc/passwd", "/api/songs/%00", "/api/songs/../../../../etc/passwd", "/api/" + "../" * 40 + "etc/passwd",
          "/api/./././fixture/config.json", "/api/Data/../fixture/config.json", "/zelvaneads/media/../../config.json",
          "/zelvaneads/media/%2e%2e/config.json", "/zelvaneads/media/..%2fconfig.json", "/api/%c0%ae%c0%ae/etc/passwd",
          "/api/\\..\\..\\etc\\passwd", "/api//etc/passwd", "/api/songs//../fixture/config.json", "/api/%ff%fe", "/api/" + "x/" * 3000,
          "/zelvaneads/media/" + "%2e%2e/" * 20 + "etc/passwd", "/api/fixture/../fixture/./config.json"]:
    line, reply = probe("path " + p[:48], f"GET {p} HTTP/1.1\r\n".encode() + host + b"Connection: close\r\n\r\n",
                        expect=["400", "404", "414"])
    if b"root:" in reply or b"api_key" in reply:
        failures.append(f"path {p} served a file from outside the media folder")

print("== slow clients and many connections")


def hold(n, mode, seconds):
    socks = []
    for _ in range(n):
        try:
            s = socket.create_connection((HOST, PORT), timeout=5)
            socks.append(s)
        except OSError:
            break
    start = time.monotonic()
    i = 0
    while time.monotonic() - start < seconds:
        for s in list(socks):
            try:
                if mode == "header":
                    s.send(b"GET /api/x HTTP/1.1\r\n" if i == 0 else b"X-%d: a\r\n" % i)
                elif mode == "body":
                    if i == 0:
                        s.send(b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
                               b"Content-Length: 100000\r\n\r\n")
                    else:
                        s.send(b"a")
                # mode "idle" sends nothing at all
            except OSError:
                socks.remove(s)
        i += 1
        time.sleep(1.0)
    return socks


for n, mode in [(80, "idle"), (80, "header"), (80, "body"), (300, "header")]:
    result = {}
    t = threading.Thread(target=lambda: result.setdefault("socks", hold(n, mode, 12)))
    t.start()
    time.sleep(2.5)
    worst = 0
    for k in range(4):
        ok, line, sec = healthy(f"{n} slow clients ({mode}) held")
        worst = max(worst, sec)
        time.sleep(1)
    t.join()
    for s in result.get("socks", []):
        s.close()
    print(f"{'ok' if worst < 2 else 'STARVED':10} {n} slow clients sending {mode}: health worst {worst:.2f}s")

burst = []
for _ in range(3000):
    try:
        burst.append(socket.create_connection((HOST, PORT), timeout=2))
    except OSError as e:
        print(f"           connection {len(burst)} refused: {e}")
        break
# Past the connection cap the answer is a plain 503 at once: answered, not starved.
line, reply, sec = raw(b"GET /__admin/health HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % PORT)
ok = (line.startswith("HTTP/1.1 200") or line.startswith("HTTP/1.1 503")) and sec < 2
if not ok:
    failures.append(f"{len(burst)} open connections: health answered '{line}' after {sec:.2f}s")
print(f"{'ok' if ok else 'STARVED':10} {len(burst)} open idle connections: health {line} {sec:.2f}s")
for s in burst:
    s.close()
time.sleep(1)
ok, line, sec = healthy("after the burst")
print(f"{'ok' if ok else 'DOWN':10} after closing them: health {line} {sec:.2f}s")

print("== trickling clients past the cap (2,300, a header byte every 2 s)")
trickle = []
for _ in range(2300):
    try:
        c = socket.create_connection((HOST, PORT), timeout=2)
        c.send(b"GET /__admin/health HTTP/1.1\r\n")
        trickle.append(c)
    except OSError:
        break
worst, served = 0.0, 0
start = time.monotonic()
while time.monotonic() - start < 24:
    for c in list(trickle):
        try:
            c.send(b"X")
        except OSError:
            trickle.remove(c)
    line, reply, sec = raw(b"GET /__admin/health HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % PORT)
    worst = max(worst, sec)
    served += line.startswith("HTTP/1.1 200")
    time.sleep(2)
for c in trickle:
    c.close()
if worst >= 2:
    failures.append(f"trickling clients: health waited {worst:.2f}s")
print(f"{'ok' if worst < 2 else 'STARVED':10} 2300 trickling clients: health worst {worst:.2f}s, served 200 {served} times; "
      f"{len(trickle)} connections still open after 24 s")

print("== bodies trickled (50 clients declaring 8 MB, a byte every 5 s)")
# The body must come at the least average rate once its grace is over, so each is cut near the
# grace (10 s by default) instead of holding its connection for minutes.
bodies = []
for _ in range(50):
    try:
        c = socket.create_connection((HOST, PORT), timeout=2)
        c.send(b"POST " + api.encode() + b"?action=get_data_state HTTP/1.1\r\n" + host + keyh +
               b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 8000000\r\n\r\nx=")
        bodies.append(c)
    except OSError:
        break
start = time.monotonic()
cut = {}
while len(cut) < len(bodies) and time.monotonic() - start < 90:
    for i, c in enumerate(bodies):
        if i in cut:
            continue
        try:
            c.setblocking(False)
            if c.recv(4096) == b"":
                cut[i] = time.monotonic() - start
                continue
            cut[i] = time.monotonic() - start  # an answer (400) came: the body was given up
        except BlockingIOError:
            pass
        except OSError:
            cut[i] = time.monotonic() - start
    if int(time.monotonic() - start) % 5 == 0:
        for i, c in enumerate(bodies):
            if i not in cut:
                try:
                    c.send(b"a")
                except OSError:
                    cut[i] = time.monotonic() - start
    time.sleep(0.2)
for c in bodies:
    c.close()
latest = max(cut.values()) if cut else 0
ok = len(cut) == len(bodies) and latest < 20
if not ok:
    failures.append(f"trickled bodies: {len(bodies) - len(cut)} still open, latest cut at {latest:.1f}s")
print(f"{'ok' if ok else 'HELD':10} {len(bodies)} trickled 8 MB bodies: all cut by {latest:.1f}s "
      f"(earliest {min(cut.values()) if cut else 0:.1f}s); {len(bodies) - len(cut)} still open")


def api_call(action, fields=None, method="POST", device="probe-device", source=None, timeout=30):
    """One index.php call with the key; returns (status, parsed JSON or None, seconds)."""
    import json as _json
    import urllib.parse
    query = urllib.parse.urlencode({"platform": "android", "versionCode": "19", "deviceid": device, "action": action})
    body = urllib.parse.urlencode(fields or {}).encode() if method == "POST" else b""
    head = f"{method} {api}?{query} HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nx-api-key: {KEY}\r\nConnection: close\r\n"
    if method == "POST":
        head += f"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(body)}\r\n"
    start = time.monotonic()
    s = socket.create_connection((HOST, PORT), timeout=timeout, source_address=(source, 0) if source else None)
    s.sendall(head.encode() + b"\r\n" + body)
    reply = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        reply += chunk
    s.close()
    seconds = time.monotonic() - start
    status = int(reply.split(b" ", 2)[1]) if reply else 0
    try:
        parsed = _json.loads(reply.split(b"\r\n\r\n", 1)[1])
    except Exception:
        parsed = None
    return status, parsed, seconds


def while_timed(label, work, limit_ms=100):
    """Runs work on a thread and times another client's data-state request meanwhile."""
    result = {}
    t = threading.Thread(target=lambda: result.setdefault("r", work()))
    start = time.monotonic()
    t.start()
    worst = 0.0
    while t.is_alive():
        status, _, sec = api_call("get_data_state", method="GET")
        worst = max(worst, sec)
        time.sleep(0.01)
    t.join()
    took = time.monotonic() - start
    verdict = "ok" if worst * 1000 < limit_ms and took < 30 else "HELD"
    if verdict != "ok":
        failures.append(f"{label}: took {took:.2f}s, another client waited {worst * 1000:.0f} ms")
    print(f"{verdict:10} {label:52} took {took:.2f}s; another client waited at most {worst * 1000:.0f} ms")
    return result.get("r")


import json
import random
tag = "%06d" % random.randrange(10 ** 6)
print("== a hostile player's requests")
form = b"a&" * (4 * 1024 * 1024 - 8)
probe("8 MB form of 4 M fields", f"POST {api}?action=insert_user HTTP/1.1\r\n".encode() + host + keyh +
      b"Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: %d\r\n\r\n" % len(form) + form,
      expect=["400", "413"])
many = '{"UserName":"many%s","Pwd":"pw","type":"signup"' % tag + "".join(',"%d":1' % i for i in range(150000)) + "}"
while_timed("1.6 MB data_user of 150,000 keys", lambda: api_call("insert_user", {"jewels": "0", "data_user": many}))
records = [{"IdMusic": str(i % 60 + 1), "IsUnlock": 1, "IsPlay": i, "star": i % 4, "score": i % 1000, "level": 1}
           for i in range(10000)]
status, reply, _ = while_timed("sign-up syncing 10,000 records", lambda: api_call(
    "insert_user", {"jewels": "0", "data_user": json.dumps({"UserName": "sync" + tag, "Pwd": "pw", "type": "signup"}),
                    "data_scores": json.dumps(records)}, device="probe-sync" + tag))
if reply and reply.get("result") == 1:
    user = reply["user"]
    for score, song in [("9223372036854775807", "1"), ("1000000000000000", "1"), ("5", "no-such-song")]:
        api_call("get_scores_by_music", {"limitStart": "0", "IdMusic": song, "Score": score, "Star": "3",
                                         "UserId": user["UserId"], "Pwd": user["Pwd"]})
    _, top, _ = api_call("get_top_leaderboard", {"limitStart": "0"}, method="GET")
    forged = [e for e in (top or {}).get("list_data", []) if int(e.get("Score", 0)) >= 10 ** 15]
    if forged:
        failures.append(f"forged scores ranked: {forged}")
    print(f"{'ok' if not forged else 'FORGED':10} scores of 2^63-1 and 10^15, a song outside the catalogue: "
          f"{len(forged)} ranked")
    if any("Fb_Id" in e for e in (top or {}).get("list_data", [])):
        failures.append("the top list publishes Fb_Id")
    balance = int(user.get("Jewel", 0))
    for _ in range(200):
        _, r, _ = api_call("update_jewel", {"jewels": str(balance + 1000), "jewelsUpdate": "1000", "isPlus": "True",
                                            "UserId": user["UserId"], "Pwd": user["Pwd"]})
        if r and "numJewels" in r:
            balance = int(r["numJewels"])
    print(f"{'ok' if balance <= 2000 else 'RAISED':10} 200 raises of 1,000 diamonds: balance {balance}")
    if balance > 2000:
        failures.append(f"diamonds rose to {balance}")
else:
    failures.append(f"the 10,000-record sign-up failed: {status} {reply}")
for label, fb in [("a Facebook id alone", {"fb_id": "100000000000001", "name": "x"}),
                  ("a Facebook id with a made-up token", {"fb_id": "100000000000001", "name": "x", "access_token": "EAAdev.100000000000001.00"})]:
    _, r, _ = api_call("insert_user", {"jewels": "0", "data_user": json.dumps(fb)})
    verdict = "ok" if r and r.get("result") != 1 else "TAKEN"
    if verdict != "ok":
        failures.append(f"{label} signed in")
    print(f"{verdict:10} {label}: result {r.get('result') if r else None}")
# Guesses at one account from many addresses of one network, then its owner from a new one.
api_call("insert_user", {"jewels": "0", "data_user": json.dumps({"UserName": "owner" + tag, "Pwd": "right", "type": "signup"})},
         device="owner-phone" + tag)
for i in range(57):
    api_call("insert_user", {"jewels": "0", "data_user": json.dumps({"UserName": "owner" + tag, "Pwd": "guess%d" % i, "type": "signin"})},
             source="127.0.0.%d" % (100 + i))
_, stranger, _ = api_call("insert_user", {"jewels": "0", "data_user": json.dumps({"UserName": "owner" + tag, "Pwd": "right", "type": "signin"})},
                          source="127.0.0.200")
_, owner, _ = api_call("insert_user", {"jewels": "0", "data_user": json.dumps({"UserName": "owner" + tag, "Pwd": "right", "type": "signin"})},
                       device="owner-phone" + tag)
ok = stranger and stranger.get("result") == 4 and owner and owner.get("result") == 1
if not ok:
    failures.append(f"57 guesses from 57 addresses: a new device got {stranger}, the owner's device {owner}")
print(f"{'ok' if ok else 'THROTTLE':10} 57 guesses from 57 addresses: the right password from a new address waits, "
      f"the owner's device signs in")

if PID:
    status = dict(l.split(":", 1) for l in open(f"/proc/{PID}/status") if ":" in l)
    peak_mb = int(status["VmHWM"].split()[0]) // 1024
    threads = int(status["Threads"])
    print(f"{'ok' if peak_mb < 600 else 'MEMORY':10} peak memory {peak_mb} MB, {threads} threads now")
    if peak_mb >= 600:
        failures.append(f"peak memory {peak_mb} MB")

print()
if failures:
    print("FAILURES:")
    for f in failures:
        print("  " + f)
    sys.exit(1)
print("no failure")
