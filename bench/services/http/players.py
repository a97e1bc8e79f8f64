#!/usr/bin/env python3
"""Signs up COUNT players on the services at BASE_URL, eight at a time, and prints one line a player:
its id, its session token and a starting score, for submit.lua and signin.lua."""
import json
import random
import sys
import urllib.parse
import urllib.request
from concurrent.futures import ThreadPoolExecutor

base, key, count, prefix = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]


def sign_up(i):
    name = f"{prefix}{i}"
    form = urllib.parse.urlencode({"jewels": "0", "data_user": json.dumps(
        {"UserName": name, "Pwd": "bench-password", "type": "signup"})}).encode()
    request = urllib.request.Request(
        f"{base}/sv2/zuzavaravud/index.php?action=insert_user&deviceid={name}", data=form,
        headers={"x-api-key": key})
    reply = json.load(urllib.request.urlopen(request, timeout=60))
    if reply.get("result") != 1:
        raise SystemExit(f"sign-up of {name} failed: {reply}")
    return f"{reply['user']['UserId']} {reply['user']['Pwd']} {random.randint(0, 10000)} {name}"


with ThreadPoolExecutor(8) as pool:
    for line in pool.map(sign_up, range(count)):
        print(line)
