#!/usr/bin/env python3
"""The fault drills of the services behind scripts/run-cluster.sh: signed-in score sends from many
clients through the balancer while one instance is killed (kill -9), or while the database restarts.
Every send the services answered with a ranking counts as told-succeeded; afterwards each player's
stored best must be at least the best such send, or the send was lost.

  drill.py kill|restart CLUSTER_OUT PLAYERS [--seconds S] [--at S] [--clients N]
CLUSTER_OUT is what run-cluster.sh printed; PLAYERS what players.py printed."""
import argparse
import http.client
import json
import os
import re
import signal
import subprocess
import threading
import time
import urllib.parse

parser = argparse.ArgumentParser()
parser.add_argument("fault", choices=["kill", "restart"])
parser.add_argument("cluster_out")
parser.add_argument("players")
parser.add_argument("--seconds", type=float, default=60)
parser.add_argument("--at", type=float, default=20)
parser.add_argument("--clients", type=int, default=32)
args = parser.parse_args()

cluster = open(args.cluster_out).read()
balancer = urllib.parse.urlparse(re.search(r"^balancer (\S+)", cluster, re.M).group(1))
database = re.search(r"^database (\S+)", cluster, re.M).group(1)
instances = [int(pid) for pid in re.findall(r"^instance (\d+) \d+", cluster, re.M)]
key = re.search(r'"api_key": *"([^"]*)"', open("assets/fixture/config.json").read()).group(1)
players = [line.split() for line in open(args.players)]
songs = ["1", "2", "3", "4", "5", "6"]

lock = threading.Lock()
acknowledged = {}  # (user id, song) -> best score the services answered for
totals = {"requests": 0, "ok": 0, "errors": 0}
error_times = []
deadline = time.monotonic() + args.seconds


def client(index):
    mine = players[index::args.clients]
    connection = None
    round_ = 0
    while time.monotonic() < deadline:
        for user_id, token, base, _ in mine:
            song = songs[round_ % len(songs)]
            score = int(base) + round_ + 1
            body = urllib.parse.urlencode({"limitStart": "0", "IdMusic": song, "Score": score, "Star": "1",
                                           "UserId": user_id, "UserName": "p", "Pwd": token, "Fb_Id": "",
                                           "Role": "0"})
            ok = False
            try:
                if connection is None:
                    connection = http.client.HTTPConnection(balancer.hostname, balancer.port, timeout=10)
                connection.request("POST", "/sv2/zuzavaravud/index.php?action=get_scores_by_music&deviceid=d",
                                   body, {"x-api-key": key,
                                          "Content-Type": "application/x-www-form-urlencoded"})
                reply = connection.getresponse()
                data = reply.read()
                ok = reply.status == 200 and "rank" in json.loads(data)
            except Exception:
                if connection is not None:
                    connection.close()
                connection = None
            with lock:
                totals["requests"] += 1
                totals["ok" if ok else "errors"] += 1
                if not ok:
                    error_times.append(time.monotonic())
                if ok:
                    best = acknowledged.get((user_id, song), -1)
                    acknowledged[(user_id, song)] = max(best, score)
        round_ += 1


threads = [threading.Thread(target=client, args=(i,)) for i in range(args.clients)]
for thread in threads:
    thread.start()
time.sleep(args.at)
if args.fault == "kill":
    victim = instances[-1]
    os.kill(victim, signal.SIGKILL)
    print(f"killed instance {victim} at {args.at:.0f} s")
else:
    pg_dir = os.path.join(os.path.dirname(re.search(r"^config (\S+)", cluster, re.M).group(1)), "pg")
    started = time.monotonic()
    subprocess.run(["bash", "scripts/private-postgres.sh", "restart", pg_dir], check=True)
    print(f"restarted the database at {args.at:.0f} s; it was down {time.monotonic() - started:.1f} s")
recovered = time.monotonic()
for thread in threads:
    thread.join()

stored = {}
rows = subprocess.run(["psql", "-At", "-F", " ", database, "-c", "SELECT user_id, id_music, score FROM scores WHERE kind = 'song'"],
                      check=True, capture_output=True, text=True).stdout
for line in rows.splitlines():
    user_id, song, score = line.split()
    stored[(user_id, song)] = int(score)
lost = sum(1 for key_, best in acknowledged.items() if stored.get(key_, -1) < best)
def running(pid):
    try:
        return open(f"/proc/{pid}/stat").read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


alive = [pid for pid in instances if running(pid)]
late = sum(1 for t in error_times if t > recovered + 2)
print(f"requests {totals['requests']}  answered {totals['ok']}  errors {totals['errors']}  "
      f"lost writes {lost}  instances alive {len(alive)} of {len(instances)}  "
      f"errors from 2 s after the fault on {late}")
