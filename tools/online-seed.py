#!/usr/bin/env python3
"""Fills a running orblix-server with a small community, as the game itself
would have: twelve devices with their names, places and scores on today's,
this week's and the all-time lists, three accounts, a forum page and a half
of messages, and coins for the demonstration player. Then writes the game
stores of that player logged out and logged in.

    online-seed.py HOST:PORT CREDENTIAL_FILE LOGGED_OUT_DIR LOGGED_IN_DIR

Requests go to the loopback server only, with the body fields the game
sends (standard library only)."""

import base64
import json
import sqlite3
import sys
import urllib.request

GAME = "qorlix"
SUPPORT_ID = "318204"

# name, city, country, score; "Ann" is the demonstration player.
PLAYERS = [
    ("Mia", "Lisbon", "PT", 98200), ("Kenji", "Osaka", "JP", 91400),
    ("Lena", "Graz", "AT", 87300), ("Omar", "Cairo", "EG", 80100),
    ("Sofia", "Turin", "IT", 74550), ("Ann", "Oslo", "NO", 66000),
    ("Jonas", "Bergen", "NO", 61200), ("Priya", "Pune", "IN", 55800),
    ("Tom", "Leeds", "UK", 48900), ("Chloé", "Lyon", "FR", 42000),
    ("Diego", "Quito", "EC", 35500), ("Eva", "Brno", "CZ", 29100),
]

MESSAGES = [
    ("mia", "Level 42: clear the ice in the corners first, the middle follows."),
    ("kenji", "A colour bomb swapped with a row clearer empties the whole row of that colour."),
    ("ann", "Save the shovel for the last frozen cell, it never misses."),
    ("mia", "Pearl levels: keep the oysters low, pearls only drop to the bottom row."),
    ("kenji", "Timed levels go faster if you look for lines of four, not three."),
    ("ann", "Does anyone know how many levels there are? I'm on 120."),
    ("mia", "291 levels! The last ten are tough."),
    ("kenji", "Tip: the hint waits a few seconds, so think first."),
    ("ann", "Five in a line makes a bomb, four makes a clearer."),
    ("mia", "The life bonus comes on a timer, check the menu."),
    ("kenji", "Bring-down levels: open a path under the piece first."),
    ("ann", "Great game, thanks!"),
]


def main():
    host, credential_file, logged_out, logged_in = sys.argv[1:5]
    with open(credential_file, encoding="ascii") as f:
        credential = f.read().strip()

    def call(path, body):
        request = urllib.request.Request(
            f"http://{host}{path}", data=json.dumps(body).encode(), method="POST",
            headers={"Content-Type": "application/json", "VeldoAuth": "Basic " + credential})
        with urllib.request.urlopen(request, timeout=10) as reply:
            answer = json.loads(reply.read())
        if answer.get("status") != "success":
            sys.exit(f"online-seed: {path} failed: {answer}")
        return answer

    def b64(text):
        return base64.b64encode(text.encode()).decode()

    pids = {}
    for uid, name in (("mia", "Mia"), ("kenji", "Kenji"), ("ann", "Ann")):
        call("/users.svc/Rest/account", {"name": name, "email": b64(f"{uid}@example.org"),
                                         "uid": b64(uid), "pass": b64("orblix-demo"), "type": 1})
        pids[uid] = call("/users.svc/Rest/valid", {"uid": b64(uid), "pass": b64("orblix-demo")})["pid"]

    devid = None
    for name, city, country, score in PLAYERS:
        did = call("/Score.svc/Rest/devid", {"game": GAME})["devid"]
        payload = b64(json.dumps({"score": score, "gamecount": 40, "sound": "1"}))
        call("/Score.svc/Rest/backup", {"game": GAME, "did": did, "name": name, "city": city,
                                        "cont": country, "data": payload, "scr": score})
        if name == "Ann":
            devid = did

    # The demonstration player's credits reach the server with the backup;
    # 3000 of them become 3 coins.
    call("/Score.svc/Rest/activate", {"game": GAME, "did": devid, "pid": pids["ann"]})
    call("/users.svc/Rest/credits", {"pid": pids["ann"], "crd": "3000", "op": 3})

    for uid, text in MESSAGES:
        call("/Message.svc/Rest/message", {"game": SUPPORT_ID, "type": 1, "thid": 0,
                                           "pid": pids[uid], "message": text})

    def store(folder, values):
        db = sqlite3.connect(f"{folder}/orblix.sqlite")
        db.execute("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, "
                   "type TEXT NOT NULL, value TEXT NOT NULL)")
        for key, (kind, value) in values.items():
            db.execute("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?, ?, ?)",
                       (key, kind, value))
        db.commit()
        db.close()

    device = {"devid": ("text", devid), "name": ("text", "Ann"), "city": ("text", "Oslo"),
              "country": ("text", "NO"), "totalscore": ("double", "63000")}
    store(logged_out, device)
    store(logged_in, dict(device, pid=("text", pids["ann"]), uid=("text", "ann")))


if __name__ == "__main__":
    main()
