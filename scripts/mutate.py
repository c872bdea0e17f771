#!/usr/bin/env python3
"""Plants one-number changes in the play code, one at a time, and lists those
the tests do not see.

Each mutant changes one place of a source file under game/: a number nudged
(a whole number by one up or down, a float by a tenth of itself, a zero made
one) or a comparison turned (< and <=, > and >=, == and !=). The places are
drawn with a seed, as many from each file in turn, so that every family gets
its share. Each mutant is built in a copy of the tree with a Release build of
its own under build/mutate/ (the developer's tree is only read), the tests of
play are run against it, and the result is one line of the results file:
killed (with the first test that failed), survived, timeout (the tests ran
past the limit, which counts as killed) or not built.

  python3 scripts/mutate.py --seed 1 --count 200 --jobs 2
  python3 scripts/mutate.py --seed 1 --count 200 --only 17,40   # again, two of them
  python3 scripts/mutate.py --list --files 'game/enemies/*.cpp'  # the places only

A line of the results file: id, place (file:line:column), family, outcome,
the first failing test, seconds, and the change. The summary at its end
counts each outcome by family and lists the survivors.
"""

import argparse
import fnmatch
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The compiler cache, where the machine has one: with it, putting a mutated
# file back costs no compile. No script installs it, so the run goes without.
CCACHE = shutil.which("ccache")

# The tests of play: the suites of tests/game and the attract demo's. The
# drawn golden runs are left out: they repeat the trace of their logic-only
# twins, and drawing never feeds back into play.
PLAY_TEST_SOURCES = ["tests/game", "tests/frontend/attract_demo_test.cpp"]
LEFT_OUT_TESTS = ["*/GoldenRunTest.*Drawn*"]


def play_filter():
    suites = set()
    for place in PLAY_TEST_SOURCES:
        path = ROOT / place
        for source in ([path] if path.is_file() else sorted(path.rglob("*.cpp"))):
            suites.update(re.findall(r"^TEST(?:_F|_P)?\((\w+),", source.read_text(), re.M))
    # A parameterised suite's tests are named <instance>/<suite>.<test>/<param>.
    positive = [f"{s}.*" for s in sorted(suites)] + [f"*/{s}.*" for s in sorted(suites)]
    return ":".join(positive) + "-" + ":".join(LEFT_OUT_TESTS)


# The family of a source file, for the summary.
FAMILIES = [
    ("game/enemies/small_enemies.*", "enemies"),
    ("game/enemies/helicopters.*", "enemies"),
    ("game/enemies/enemy_*", "enemies"),
    ("game/enemies/steering.*", "enemies"),
    ("game/enemies/formation.*", "formations"),
    ("game/enemies/snake_tank_rock.*", "tanks"),
    ("game/enemies/bullets.*", "missiles and bullets"),
    ("game/enemies/lasers.*", "laser bolts"),
    ("game/enemies/wave_generators.*", "wave generators"),
    ("game/player*", "fighter and shots"),
    ("game/collision.*", "collisions"),
    ("game/bosses/*", "bosses"),
    ("game/effects/*", "effects"),
    ("game/actor_types.*", "type table"),
    ("game/*", "stage and scene"),
]


def family_of(path):
    for pattern, family in FAMILIES:
        if fnmatch.fnmatch(path, pattern):
            return family
    return "other"


# ---------------------------------------------------------------------------
# Finding the places

NUMBER = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+\.\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?|\d+[eE][+-]?\d+|\d+)"
                    r"([fFuUlL]*)(?![\w.])")
# Comparisons, written with a space on each side as the house style writes
# them (templates and shifts are not).
COMPARISON = re.compile(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)")
TURNED = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}

# Lines where a change does not build or changes no play: work-word handles
# (their numbers are the layout, which check_words.sh holds), compile-time
# checks, and the preprocessor.
SKIPPED_LINE = re.compile(r"^\s*#|static_assert|\b(IntWord|FloatWord|RefWord|VecWord)\s+\w+\s*\{")
# The size of an array in its declaration, and a std::array's.
DECLARED_SIZE = re.compile(r"^\s*(?:(?:static|const|constexpr|inline|extern)\s+)*[A-Za-z_][\w:<>,*& ]*\s+\**[A-Za-z_]\w*"
                           r"(?:\[[^\]]*\])*\s*\[\s*$")
STD_ARRAY = re.compile(r"std::array<[^>]*,\s*$")


def mask(text):
    """The text with comments, strings and character literals blanked (newlines kept)."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == '"' and i > 0 and text[i - 1] == "R":
            delim = re.match(r'"([^(]*)\(', text[i:]).group(1)
            j = text.find(")" + delim + '"', i)
            j = n if j < 0 else j + len(delim) + 2
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            j += 1
        elif c == "'" and not (i > 0 and (text[i - 1].isalnum())):  # 1'000 is a digit separator
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            i += 1
            continue
        for k in range(i, min(j, n)):
            if out[k] != "\n":
                out[k] = " "
        i = j
    return "".join(out)


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def nudged_number(token, suffix, rng):
    """The literal changed by one step, or None when it cannot be."""
    if token.lower().startswith("0x"):
        value = int(token, 16)
        new = value + 1 if value == 0 or rng.random() < 0.5 else value - 1
        return f"0x{new:X}{suffix}"
    if re.search(r"[.eE]", token) or "f" in suffix.lower():
        value = float(token)
        new = 1.0 if value == 0.0 else float32(value * 1.1)
        # The shortest text that reads back as the same float.
        text = next(t for t in (f"{new:.{k}g}" for k in range(1, 10)) if float32(float(t)) == new)
        if not re.search(r"[.eE]", text):
            text += ".0"
        return text + suffix
    value = int(token)
    new = value + 1 if value == 0 or rng.random() < 0.5 else value - 1
    return f"{new}{suffix}"


class Site:
    def __init__(self, path, line, column, old, kind):
        self.path, self.line, self.column, self.old, self.kind = path, line, column, old, kind
        self.new = None

    @property
    def place(self):
        return f"{self.path}:{self.line}:{self.column}"


def find_sites(path):
    text = (ROOT / path).read_text()
    masked = mask(text)
    sites = []
    for number, line in enumerate(masked.split("\n"), start=1):
        if SKIPPED_LINE.search(line):
            continue
        for m in NUMBER.finditer(line):
            before = line[:m.start()]
            if DECLARED_SIZE.search(before) or STD_ARRAY.search(before):
                continue
            sites.append(Site(path, number, m.start() + 1, m.group(0), "number"))
        for m in COMPARISON.finditer(line):
            sites.append(Site(path, number, m.start() + 1, m.group(0), "comparison"))
    return sites


def sample(files, seed, count):
    """`count` places drawn from the families in turn, and within a family
    from its files in turn, each file's places in a seeded order."""
    rng = random.Random(seed)
    families = {}
    for path in sorted(files):
        sites = find_sites(path)
        rng.shuffle(sites)
        if sites:
            families.setdefault(family_of(path), []).append(sites)
    order = sorted(families)
    rng.shuffle(order)
    turn = {family: 0 for family in order}
    chosen = []
    while len(chosen) < count and any(any(q) for q in families.values()):
        for family in order:
            queues = [q for q in families[family] if q]
            if not queues or len(chosen) >= count:
                continue
            chosen.append(queues[turn[family] % len(queues)].pop())
            turn[family] += 1
    for site in chosen:
        if site.kind == "number":
            m = NUMBER.fullmatch(site.old)
            site.new = nudged_number(m.group(1), m.group(2), rng)
        else:
            site.new = TURNED[site.old]
    return chosen


def mutated_text(text, site):
    lines = text.split("\n")
    line = lines[site.line - 1]
    start = site.column - 1
    assert line[start:start + len(site.old)] == site.old, site.place
    lines[site.line - 1] = line[:start] + site.new + line[start + len(site.old):]
    return "\n".join(lines)


# ---------------------------------------------------------------------------
# Building and testing one mutant

def tree_files():
    """The tracked and untracked-but-not-ignored files of the developer's tree."""
    out = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-co", "--exclude-standard", "-z"], check=True,
                         capture_output=True).stdout.decode()
    return [f for f in out.split("\0") if f and (ROOT / f).is_file()]


class Worker:
    def __init__(self, index, args):
        self.index, self.args = index, args
        self.home = Path(args.work).resolve() / f"w{index}"
        self.src, self.build = self.home / "src", self.home / "build"

    def prepare(self):
        """The copy made the same as the developer's tree (a mutant left by a
        stopped run included), touching only the files that differ, so that
        the build after it redoes only what changed."""
        files = tree_files()
        for f in files:
            target = self.src / f
            if not target.is_file() or target.read_bytes() != (ROOT / f).read_bytes():
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(ROOT / f, target)
        kept = set(files)
        if self.src.exists():
            for target in self.src.rglob("*"):
                if target.is_file() and str(target.relative_to(self.src)) not in kept:
                    target.unlink()
        env = dict(os.environ)
        if CCACHE:
            env.update(CMAKE_C_COMPILER_LAUNCHER=CCACHE, CMAKE_CXX_COMPILER_LAUNCHER=CCACHE)
        if not (self.build / "build.ninja").exists():
            subprocess.run(["cmake", "-S", str(self.src), "-B", str(self.build), "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=Release"], check=True, env=env, stdout=subprocess.DEVNULL)
        ok, log = self.compile()
        self.ready = ok
        if not ok:
            print(f"worker {self.index}: the unchanged tree does not build:\n{log[-3000:]}", flush=True)

    def compile(self):
        # Paths relative to the worker's folder, so that the workers share
        # what ccache keeps.
        env = dict(os.environ, CCACHE_BASEDIR=str(self.home), CCACHE_NOHASHDIR="true")
        r = subprocess.run(["ninja", "-C", str(self.build), f"-j{self.args.build_jobs}", "tests/korvan_tests"],
                           capture_output=True, text=True, env=env)
        return r.returncode == 0, r.stdout + r.stderr

    def run_tests(self, excluded):
        """(outcome, test) of one run of the tests in shards: the first test that
        failed ends the run."""
        program = self.build / "tests" / "korvan_tests"
        filt = self.args.filter
        if excluded:
            filt += (":" if "-" in filt else "-") + ":".join(excluded)
        shards = self.args.test_jobs
        logs = [self.home / f"shard{i}.log" for i in range(shards)]
        procs = []
        for i in range(shards):
            env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(i))
            with open(logs[i], "w") as out:
                procs.append(start([str(program), "--gtest_fail_fast", f"--gtest_filter={filt}"],
                                              cwd=self.build / "tests", env=env, stdout=out,
                                              stderr=subprocess.STDOUT, start_new_session=True))
        deadline = time.monotonic() + self.args.timeout
        outcome, test = "survived", ""
        while True:
            codes = [p.poll() for p in procs]
            failed = [i for i, c in enumerate(codes) if c not in (None, 0)]
            if failed:
                outcome, test = "killed", failing_test(logs[failed[0]])
                break
            if all(c == 0 for c in codes):
                break
            if time.monotonic() > deadline:
                running = [failing_test(logs[i]) for i, c in enumerate(codes) if c is None]
                outcome, test = "timeout", " ".join(t for t in running if t)
                break
            time.sleep(0.2)
        for p in procs:
            stop(p)
        return outcome, test

    def run(self, site, excluded):
        path = self.src / site.path
        original = path.read_text()
        start = time.monotonic()
        try:
            path.write_text(mutated_text(original, site))
            ok, _ = self.compile()
            outcome, test = self.run_tests(excluded) if ok else ("not built", "")
        finally:
            path.write_text(original)
        return outcome, test, time.monotonic() - start


RUNNING = set()
RUNNING_LOCK = threading.Lock()


def start(*args, **kwargs):
    p = subprocess.Popen(*args, **kwargs)
    with RUNNING_LOCK:
        RUNNING.add(p)
    return p


def stop(p):
    if p.poll() is None:
        os.killpg(p.pid, signal.SIGKILL)
    p.wait()
    with RUNNING_LOCK:
        RUNNING.discard(p)


def stop_all(signum, frame):
    """A stopped run ends its tests with it; the next run puts the copies right."""
    with RUNNING_LOCK:
        for p in RUNNING:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGKILL)
    os._exit(128 + signum)


def failing_test(log):
    """The test a log of one shard names as failed, or the one it was running."""
    text = Path(log).read_text(errors="replace")
    failed = re.findall(r"^\[  FAILED  \] (\S+) \(", text, re.M)
    if failed:
        return failed[0]
    started = re.findall(r"^\[ RUN      \] (\S+)", text, re.M)
    ended = set(re.findall(r"^\[ {7}OK \] (\S+)", text, re.M))
    open_tests = [t for t in started if t not in ended]
    return open_tests[-1] if open_tests else "(the program stopped)"


def baseline(worker):
    """The tests that already fail on the unchanged tree, left out of the runs."""
    r = subprocess.run([str(worker.build / "tests" / "korvan_tests"), f"--gtest_filter={worker.args.filter}",
                        "--gtest_brief=1"], cwd=worker.build / "tests", capture_output=True, text=True)
    return sorted(set(re.findall(r"^\[  FAILED  \] (\S+) \(", r.stdout, re.M)))


# ---------------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--count", type=int, default=50, help="how many mutants to draw")
    p.add_argument("--files", action="append",
                   help="glob of sources to change, * crossing folders (default game/*.cpp and game/*.h: all of play)")
    p.add_argument("--exclude", action="append", default=[], help="glob of sources left unchanged")
    p.add_argument("--only", help="ids of the drawn mutants to run, as 3,7,12")
    p.add_argument("--jobs", type=int, default=1, help="mutants built and tested at once")
    p.add_argument("--build-jobs", type=int, default=3)
    p.add_argument("--test-jobs", type=int, default=3, help="shards of the tests run at once per mutant")
    p.add_argument("--timeout", type=float, default=300.0, help="seconds of testing before a mutant times out")
    p.add_argument("--filter", help="gtest filter of the tests run (default: the tests of play)")
    p.add_argument("--work", default=str(ROOT / "build" / "mutate"), help="folder of the copies and builds")
    p.add_argument("--out", help="results file (default <work>/results-<seed>.txt)")
    p.add_argument("--keep-going", action="store_true", help="carry on past mutants already in the results file")
    p.add_argument("--check-baseline", action="store_true", help="first run the tests on the unchanged tree")
    p.add_argument("--list", action="store_true", help="list the drawn mutants and stop")
    args = p.parse_args()
    args.filter = args.filter or play_filter()
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)

    globs = args.files or ["game/*.cpp", "game/*.h"]
    files = [f for f in tree_files() if any(fnmatch.fnmatch(f, g) for g in globs)
             and not any(fnmatch.fnmatch(f, g) for g in args.exclude)]
    sites = sample(files, args.seed, args.count)
    ids = list(range(len(sites)))
    if args.only:
        ids = [int(x) for x in args.only.split(",")]
    if args.list:
        for i in ids:
            s = sites[i]
            print(f"{i}\t{s.place}\t{family_of(s.path)}\t{s.old} -> {s.new}")
        return 0

    out_path = Path(args.out or Path(args.work) / f"results-{args.seed}.txt")
    out_path.parent.mkdir(parents=True, exist_ok=True)
    done = {}
    if args.keep_going and out_path.exists():
        for line in out_path.read_text().splitlines():
            fields = line.split("\t")
            if fields and fields[0].isdigit():
                done[int(fields[0])] = fields
    # The draw follows the sources: once play has changed, an id names
    # another mutant, and the file's lines are not this tree's.
    for i, fields in sorted(done.items()):
        drawn = sites[i] if i < len(sites) else None
        if drawn is None or fields[1:2] + fields[6:7] != [drawn.place, f"{drawn.old} -> {drawn.new}"]:
            now = f"{drawn.place} {drawn.old} -> {drawn.new}" if drawn else "nothing"
            print(f"{out_path}: mutant {i} there is {' '.join(fields[1:2] + fields[6:7])}, this tree draws {now}: "
                  "it was drawn from another tree (give another --out)", file=sys.stderr)
            return 1
    todo = [i for i in ids if i not in done]

    # Nothing left to run touches no copy (another run may be using them).
    workers = [Worker(k, args) for k in range(min(args.jobs, len(todo)))]
    if workers and not CCACHE:
        print("ccache is not installed: each mutated file is compiled again when it is put back", flush=True)
    threads = [threading.Thread(target=w.prepare) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if not all(getattr(w, "ready", False) for w in workers):
        return 1
    excluded = baseline(workers[0]) if args.check_baseline and workers else []
    if excluded:
        print("already failing, left out:", " ".join(excluded), flush=True)

    lock = threading.Lock()
    results = dict(done)
    mode = "a" if args.keep_going else "w"
    with open(out_path, mode) as out:
        def drive(worker):
            while True:
                with lock:
                    if not todo:
                        return
                    i = todo.pop(0)
                s = sites[i]
                outcome, test, seconds = worker.run(s, excluded)
                line = f"{s.place}\t{family_of(s.path)}\t{outcome}\t{test or '-'}\t{seconds:.0f}\t{s.old} -> {s.new}"
                with lock:
                    results[i] = [str(i)] + line.split("\t")
                    out.write(f"{i}\t{line}\n")
                    out.flush()
                    print(f"{i}\t{line}", flush=True)

        threads = [threading.Thread(target=drive, args=(w,)) for w in workers]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    summary = summarise({i: results[i] for i in ids if i in results})
    print(summary)
    with open(out_path, "a") as out:
        out.write(summary)
    return 0


def summarise(results):
    by_family = {}
    for fields in results.values():
        family, outcome = fields[2], fields[3]
        by_family.setdefault(family, {}).setdefault(outcome, 0)
        by_family[family][outcome] += 1
    outcomes = ["killed", "timeout", "survived", "not built"]
    lines = ["# family\t" + "\t".join(outcomes)]
    total = {o: 0 for o in outcomes}
    for family in sorted(by_family):
        counts = by_family[family]
        lines.append(f"# {family}\t" + "\t".join(str(counts.get(o, 0)) for o in outcomes))
        for o in outcomes:
            total[o] += counts.get(o, 0)
    lines.append("# all\t" + "\t".join(str(total[o]) for o in outcomes))
    survivors = [f for f in results.values() if f[3] == "survived"]
    lines.append(f"# survivors: {len(survivors)}")
    for f in sorted(survivors, key=lambda f: int(f[0])):
        lines.append(f"#   {f[0]}\t{f[1]}\t{f[6]}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
