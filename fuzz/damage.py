#!/usr/bin/env python3
"""Damage campaign: runs the program on damaged copies of the demo files.

    fuzz/damage.py [--fennick build/app/fennick] [--cases N] [--jobs J] [--seed S]
                   [--frames F] [--keep DIR]

Each case copies the demo's assets folder, damages one file (a value of
another kind, a huge or tiny number, deep nesting, a long string, a duplicate
or missing key, a wrong reference, an escaping path, or byte-level damage),
runs the level for a few frames and sorts the outcome:

    refused   exit 2, one message naming the damaged file (or the file that
              refers to it) and a place in it
    clean     exit 0 and no error logged
    ...       anything else is a finding; with --keep its files are saved

Exit status 1 when there is a finding.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILES = [
    "levels/demo.json",
    "templates/soldier.json",
    "templates/enemy.json",
    "ui/interface.json",
    "settings/project.json",
    "animation/humanoid.controller.json",
    "animation/enemy.controller.json",
    "animation/humanoid.skeleton.json",
    "animation/clips/walk_forward.json",
    "templates/humanoid.animator.json",
    "surfaces/grass.json",
    "ui/sprites/button.json",
]
BINARY_FILES = ["ui/atlas.png", "sounds/footstep.wav"]
OTHER_KINDS = [None, -1, 0, 1e9, "x", [], {}, True, [1, 2], [0, 0, 0], {"ref": 1}]
NUMBERS = ["1e400", "-1e400", "1e38", "3.5e38", "-1e308", "1e-320", "18446744073709551615",
           "-9223372036854775809", "9223372036854775807", "2147483648", "-2147483649", "4294967296",
           "1e9", "-1e9", "0", "-0", "0.000001", "65536", "100000"]
ESCAPES = ["../../../etc/passwd", "/etc/passwd", "..", "levels/../../outside.json", "outside-link.json",
           "outside-link.wav", "outside-dir/x.json", "./", "", "levels", "C:\\x", "ui/../../etc/hosts"]


def pointers(value, place=""):
    yield place, value
    if isinstance(value, dict):
        for k, v in value.items():
            yield from pointers(v, place + "/" + k.replace("~", "~0").replace("/", "~1"))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from pointers(v, place + "/" + str(i))


def set_at(doc, place, new):
    if place == "":
        return new
    parts = [p.replace("~1", "/").replace("~0", "~") for p in place.split("/")[1:]]
    node = doc
    for p in parts[:-1]:
        node = node[int(p)] if isinstance(node, list) else node[p]
    last = parts[-1]
    if isinstance(node, list):
        node[int(last)] = new
    else:
        node[last] = new
    return doc


MARK = "\u0001DAMAGE\u0001"


def with_raw(doc, place, raw):
    """The document's text with the value at `place` replaced by raw text."""
    text = json.dumps(set_at(doc, place, MARK))
    return text.replace(json.dumps(MARK), raw, 1)


def damage_json(rng, text):
    doc = json.loads(text)
    places = list(pointers(doc))
    place, value = rng.choice(places[1:] if len(places) > 1 else places)
    family = rng.choice(["kind", "number", "nesting", "string", "duplicate", "missing", "reference", "path",
                         "bytes", "bytes"])
    if family == "kind":
        return family, place, json.dumps(set_at(doc, place, rng.choice(OTHER_KINDS)))
    if family == "number":
        nums = [(p, v) for p, v in places if isinstance(v, (int, float)) and not isinstance(v, bool)]
        if nums:
            place, _ = rng.choice(nums)
        return family, place, with_raw(doc, place, rng.choice(NUMBERS))
    if family == "nesting":
        depth = rng.choice([65, 200, 5000, 100000])
        inner = rng.choice([("[" * depth, "]" * depth), ('{"a":' * depth, "}" * depth)])
        return family, place, with_raw(doc, place, inner[0] + "1" + inner[1])
    if family == "string":
        strings = [(p, v) for p, v in places if isinstance(v, str)]
        if strings:
            place, _ = rng.choice(strings)
        return family, place, json.dumps(set_at(doc, place, "W" * rng.choice([70000, 1000000])))
    if family in ("duplicate", "missing"):
        objects = [(p, v) for p, v in places if isinstance(v, dict) and v]
        if not objects:
            return family, place, text
        place, obj = rng.choice(objects)
        key = rng.choice(list(obj.keys()))
        if family == "missing":
            del obj[key]
            return family, place + "/" + key, json.dumps(set_at(doc, place, obj))
        rest = json.dumps(set_at(doc, place, obj))
        marker = json.dumps(set_at(json.loads(rest), place, MARK))
        body = json.dumps(obj)[1:-1]
        dup = json.dumps(key) + ": " + json.dumps(rng.choice(OTHER_KINDS)) + ", " + body
        return family, place, marker.replace(json.dumps(MARK), "{" + dup + "}", 1)
    if family == "reference":
        refs = [(p, v) for p, v in places if isinstance(v, dict) and set(v.keys()) in ({"ref"}, {"template"})]
        paths = [(p, v) for p, v in places if isinstance(v, str) and v.endswith((".json", ".png", ".wav", ".obj"))]
        choice = rng.choice(refs + paths) if refs + paths else (place, value)
        place = choice[0]
        new = rng.choice([{"ref": rng.choice([0, 1, 2, 3, 999, -1])},
                          {"template": rng.choice(["templates/enemy.json", "templates/soldier.json",
                                                   "ui/interface.json", "levels/demo.json",
                                                   "settings/project.json"])},
                          rng.choice(["settings/project.json", "ui/atlas.png", "sounds/shot.wav",
                                      "animation/humanoid.controller.json", "templates/humanoid.avatar.json",
                                      "surfaces/grass.json", "levels/demo.json", "missing.json"])])
        return family, place, json.dumps(set_at(doc, place, new))
    if family == "path":
        paths = [(p, v) for p, v in places if isinstance(v, str) and ("/" in v or v.endswith(".json"))]
        if paths:
            place, _ = rng.choice(paths)
        return family, place, json.dumps(set_at(doc, place, rng.choice(ESCAPES)))
    return damage_bytes(rng, text.encode())


def damage_bytes(rng, data):
    data = bytearray(data)
    kind = rng.choice(["flip", "cut", "insert", "delete", "utf8"])
    at = rng.randrange(max(1, len(data)))
    if kind == "flip":
        for _ in range(rng.randint(1, 8)):
            i = rng.randrange(len(data))
            data[i] ^= 1 << rng.randrange(8)
    elif kind == "cut":
        del data[at:]
    elif kind == "insert":
        data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
    elif kind == "delete":
        del data[at:at + rng.randint(1, 64)]
    else:
        quote = data.find(b'"', at)
        if quote >= 0:
            data[quote + 1:quote + 1] = rng.choice([b"\xff", b"\xc3", b"\xe2\x82", b"\xed\xa0\x80", b"\xc0\xaf"])
    return "bytes", "byte %d" % at, bytes(data)


PLACE = r"(/|line \d+, column \d+|byte \d+|offset \d+|line \d+)"


def run_case(args, index):
    rng = random.Random(args.seed * 1000003 + index)
    binary = index % 8 == 7
    name = rng.choice(BINARY_FILES if binary else FILES)
    work = tempfile.mkdtemp(prefix="fennick-damage-")
    try:
        assets = os.path.join(work, "assets")
        shutil.copytree(os.path.join(ROOT, "assets"), assets, symlinks=True)
        outside = os.path.join(work, "outside.json")
        with open(outside, "w") as f:
            f.write('{"secret": "outside the assets folder"}')
        os.symlink(outside, os.path.join(assets, "outside-link.json"))
        os.symlink(os.path.join(ROOT, "assets", "sounds", "shot.wav"), os.path.join(assets, "outside-link.wav"))
        os.symlink(work, os.path.join(assets, "outside-dir"))
        path = os.path.join(assets, name)
        with open(path, "rb") as f:
            original = f.read()
        if binary:
            family, place, damaged = damage_bytes(rng, original)
        else:
            family, place, damaged = damage_json(rng, original.decode())
        with open(path, "wb") as f:
            f.write(damaged if isinstance(damaged, bytes) else damaged.encode("utf-8", "surrogateescape"))
        settings = os.path.join(work, "settings")
        cmd = [args.fennick, "run", "levels/demo.json", "--assets", assets, "--frames", str(args.frames),
               "--settings", settings]
        env = dict(os.environ)
        try:
            p = subprocess.run(cmd, capture_output=True, timeout=args.timeout, env=env)
            status, out = p.returncode, (p.stdout + p.stderr).decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            status, out = "timeout", ""
        outcome = classify(status, out, name)
        if outcome not in ("refused", "clean") and args.keep:
            keep = os.path.join(args.keep, "case-%d" % index)
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, os.path.basename(name)), "wb") as f:
                f.write(damaged if isinstance(damaged, bytes) else damaged.encode("utf-8", "surrogateescape"))
            with open(os.path.join(keep, "what.txt"), "w") as f:
                f.write("%s\n%s %s %s\n%s\n" % (name, family, place, outcome, out[-4000:]))
        return index, name, family, place, outcome, out[-600:]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def classify(status, out, name):
    if status == "timeout":
        return "timeout"
    if "outside the assets folder\"}" in out or "secret" in out:
        return "read outside"
    if "ERROR: AddressSanitizer" in out or "runtime error:" in out or "LeakSanitizer" in out:
        return "sanitizer"
    if status == 2:
        lines = [l for l in out.splitlines() if l.startswith("fennick: ")]
        if not lines:
            return "refused without message"
        # The damaged file, or the file that names it wrongly, with a place in it;
        # or, when two files do not fit together, the place in the one that names
        # the other and the damaged file named.
        if not re.search(r"(^fennick: |: )" + re.escape(name) + ": " + PLACE, lines[0]) and not (
                name in lines[0] and re.search(r"\.json: " + PLACE, lines[0])):
            return "refused without place"
        return "refused"
    if status == 0:
        m = re.search(r"^errors: (\d+)", out, re.M)
        return "clean" if m and m.group(1) == "0" else "ran with errors"
    if status == 1:
        return "internal failure"
    return "status %s" % status


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fennick", default=os.path.join(ROOT, "build", "app", "fennick"))
    ap.add_argument("--cases", type=int, default=400)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--frames", type=int, default=30)
    ap.add_argument("--timeout", type=float, default=40)
    ap.add_argument("--keep", default="")
    args = ap.parse_args()
    counts = {}
    findings = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for index, name, family, place, outcome, out in pool.map(lambda i: run_case(args, i), range(args.cases)):
            counts[outcome] = counts.get(outcome, 0) + 1
            if outcome not in ("refused", "clean"):
                findings.append((index, name, family, place, outcome, out))
    for index, name, family, place, outcome, out in findings:
        print("case %d: %s %s %s: %s\n    %s" % (index, name, family, place[:80], outcome,
                                               out.strip().replace("\n", "\n    ")[-600:]))
    for outcome, n in sorted(counts.items()):
        print("%-24s %d" % (outcome, n))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
