#!/usr/bin/python3
"""How rules for choosing a tuned setting would fare in the nested tuning of
the 14 accuracy-bench sets, evaluated without running velk once per rule.

For every set and outer fold (the folds of bench/folds/) it keeps two tables:
the inner tuning (`tune` on the fold's training part, the inner folds drawn
as `cv tune` draws them: the same K and seed) and every setting's outer
figures (`cv` with that setting on the bench's folds: per fold the errors
and the rows kept). A rule picks a setting from each fold's inner table;
the outer figures of the picks make the nested accuracy and kept share that
`cv tune` with that rule would report. The grid is the research grid below
(or --grid: LetterRecognition was weighed with VELK-1 alone, its boxes are
far from the best there and slow); a rule may be evaluated on any part of
it. The inner folds are drawn from the training part written as a file of
its own: where a class first appears in another order than in the whole
set, they differ from those of `cv tune`, so a rule's figures here can
differ a little from its `cv tune` (glass, one fold of ten).

    /usr/bin/python3 bench/tuning_objectives.py [--velk PATH] [--threads T]
        [--sets iris,wine,...] [--work DIR] [--grid FILE] [--reuse]

The velk results go to DIR/objectives/NAME/ (default work folder
/tmp/velk-accuracy-bench, shared with bench/accuracy_bench.py); with --reuse
the files already there stand for the runs.
"""

import argparse
import csv
import math
import sys
from pathlib import Path


sys.path.insert(0, str(Path(__file__).resolve().parent))
import accuracy_bench as bench  # noqa: E402

# The default grid, and ALPHA 0.35 and 0.6 and the vote of 9 beside it.
RESEARCH_GRID = """mode velk1 velk2
measure hamming euclidian square
alpha 0.25 0.35 0.5 0.6 0.75 1
fallback nearest vote9
"""
# LetterRecognition's boxes take most of its time and are far from its best.
SET_GRIDS = {"LetterRecognition": RESEARCH_GRID.replace("mode velk1 velk2", "mode velk1")}


def grid_settings(text):
    """The settings of a grid file in velk's order (VELK-2 with the first measure only)."""
    lines = {}
    for line in text.splitlines():
        words = line.split("#")[0].split()
        if words:
            lines[words[0]] = words[1:]
    modes = lines.get("mode", ["velk1", "velk2"])
    measures = lines.get("measure", ["hamming", "euclidian", "square"])
    alphas = [float(a) for a in lines.get("alpha", ["0.25", "0.5", "0.75", "1"])]
    fallbacks = lines.get("fallback", ["nearest"])
    settings = []
    for mode in modes:
        for m, measure in enumerate(measures):
            if mode == "velk2" and m > 0:
                break
            for alpha in alphas:
                for fallback in fallbacks:
                    settings.append((mode, measure, alpha, fallback))
    return settings


def setting_key(mode, measure, alpha, fallback):
    return (mode, measure if mode == "velk1" else "-", round(float(alpha), 6), fallback)


def setting_name(key):
    mode, measure, alpha, fallback = key
    return (mode + ("" if mode == "velk2" else f" {measure}") + f" a{alpha:g}"
            + ("" if fallback == "nearest" else f" {fallback}"))


def setting_commands(key):
    mode, measure, alpha, fallback = key
    return ([f"mode {mode}"] + ([f"measure {measure}"] if mode == "velk1" else [])
            + [f"learning {alpha:g} 0.05 0.001",
               "fallback nearest" if fallback == "nearest" else f"fallback vote {fallback[4:]}"])


def read_inner(path):
    """Per setting of an inner tuning: accuracy, sd, mean kept (rows), in grid order."""
    table = []
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            table.append({"key": setting_key(r["mode"], r["measure"], r["alpha"], r["fallback"]),
                          "accuracy": float(r["accuracy"]), "sd": float(r["sd"]),
                          "kept": float(r["mean_kept"]), "share": float(r["kept_percent"])})
    return table


def read_outer(path, rows):
    """Per outer fold: (tested, errors, kept share of the fold's training rows in %)."""
    with open(path, newline="") as f:
        return [(int(r["tested"]), int(r["errors"]), 100.0 * int(r["kept"]) / (rows - int(r["tested"])))
                for r in csv.DictReader(f)]


def run_set(args, velk, name, X, y, grid_text, settings):
    fold = bench.read_folds(name, len(y))
    work = Path(args.work)
    data = work / f"{name}.csv"
    bench.write_csv(data, X, y)
    out = work / "objectives" / name
    out.mkdir(parents=True, exist_ok=True)
    grid_file = out / "grid"
    grid_file.write_text(grid_text)
    reuse = (lambda *files: files) if args.reuse else (lambda *files: None)
    folds_path = bench.fold_file(name)
    # Every setting's outer figures: one velk process for the set.
    commands, wanted = [], []
    for i, key in enumerate(settings):
        result = out / f"outer{i}"
        if args.reuse and Path(f"{result}.cv.csv").exists():
            continue
        commands += setting_commands(key) + [f"cv {data} {result} {folds_path}"]
        wanted.append(f"{result}.cv.csv")
    if commands:
        bench.run_velk(velk, args.threads, commands)
    outer = {key: read_outer(out / f"outer{i}.cv.csv", len(y)) for i, key in enumerate(settings)}
    # Every fold's inner tuning on its training part, which is already
    # scaled as the whole set is.
    inner = []
    for k in range(1, bench.FOLDS + 1):
        part = out / f"train{k}.csv"
        train = fold != k
        bench.write_csv(part, X[train], y[train])
        result = out / f"inner{k}"
        bench.run_velk(velk, args.threads, ["scale none", f"tune grid {grid_file}", f"tune {part} {result} 10"],
                       reuse(f"{result}.tune.csv"))
        inner.append(read_inner(f"{result}.tune.csv"))
        part.unlink()
    return {"name": name, "rows": len(y), "inner": inner, "outer": outer}


# The rules. Each takes an inner table (in grid order) and returns the index
# of the setting it picks.
def most_accurate(table):
    best = 0
    for i, s in enumerate(table):
        b = table[best]
        if s["accuracy"] > b["accuracy"] or (s["accuracy"] == b["accuracy"] and s["kept"] < b["kept"]):
            best = i
    return best


def fewest_within(table, floor):
    pick = None
    for i, s in enumerate(table):
        if s["accuracy"] < floor:
            continue
        if pick is None or s["kept"] < table[pick]["kept"] or (
                s["kept"] == table[pick]["kept"] and s["accuracy"] > table[pick]["accuracy"]):
            pick = i
    return pick


def rule_points(t):
    return lambda table: fewest_within(table, table[most_accurate(table)]["accuracy"] - t)


def rule_sd(k):
    return lambda table: fewest_within(table, table[most_accurate(table)]["accuracy"] - k * table[most_accurate(table)]["sd"])


def rule_errors(r):
    """Fewest kept rows among the settings whose error rate is at most (1 + r)
    times the lowest."""
    def pick(table):
        b = table[most_accurate(table)]
        return fewest_within(table, 100.0 - (1.0 + r) * (100.0 - b["accuracy"]))
    return pick


def rule_sd_capped(r):
    """Fewest kept rows within one standard deviation of the best accuracy,
    losing at most r times the best error rate."""
    def pick(table):
        b = table[most_accurate(table)]
        return fewest_within(table, b["accuracy"] - min(b["sd"], r * (100.0 - b["accuracy"])))
    return pick


def rule_se(k):
    def pick(table):
        b = table[most_accurate(table)]
        return fewest_within(table, b["accuracy"] - k * b["sd"] / math.sqrt(bench.FOLDS))
    return pick


def rule_penalty(lam):
    def pick(table):
        scores = [s["accuracy"] - lam * s["share"] for s in table]
        return max(range(len(table)), key=lambda i: (scores[i], -table[i]["kept"], -i))
    return pick


def rule_half(t):
    """The most accurate setting keeping fewer than half the rows, when it is
    within t points of the most accurate of all; else the most accurate."""
    def pick(table):
        best = most_accurate(table)
        small = [i for i, s in enumerate(table) if s["share"] < 50.0]
        if not small:
            return best
        top = most_accurate([table[i] for i in small])
        return small[top] if table[small[top]]["accuracy"] >= table[best]["accuracy"] - t else best
    return pick


def evaluate(result, rule, keep):
    """Nested accuracy and mean kept % of `rule` on the grid's settings that `keep` admits."""
    tested = errors = 0
    kept = []
    picks = []
    for k, table in enumerate(result["inner"]):
        sub = [s for s in table if keep(s["key"])]
        pick = sub[rule(sub)]
        t, e, share = result["outer"][pick["key"]][k]
        tested += t
        errors += e
        kept.append(share)
        picks.append(pick["key"])
    return 100.0 * (tested - errors) / tested, sum(kept) / len(kept), picks


GRIDS = {
    "default": lambda key: key[2] in (0.25, 0.5, 0.75, 1.0) and key[3] == "nearest",
    "default+vote9": lambda key: key[2] in (0.25, 0.5, 0.75, 1.0),
    "alphas6": lambda key: key[3] == "nearest",
    "alphas6+vote9": lambda key: True,
}


def rules():
    yield "accuracy", lambda table: most_accurate(table)
    yield "compact (1 sd)", rule_sd(1.0)
    yield "balanced (1 sd, at most twice the errors)", rule_sd_capped(1.0)
    yield "1 sd, at most 1.75 times the errors", rule_sd_capped(0.75)
    for t in (1.0, 2.0):
        yield f"fewest within {t:g} points", rule_points(t)
    for k in (1.0, 2.0):
        yield f"fewest within {k:g} standard errors", rule_se(k)
    for lam in (0.05, 0.1):
        yield f"accuracy − {lam:g} × kept %", rule_penalty(lam)
    yield "fewest within 1.2 times the errors", rule_errors(0.2)
    yield "most accurate under half kept, within 3 points", rule_half(3.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--velk", default=str(bench.REPOSITORY / "build" / "shell" / "cli" / "velk"))
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--sets", default=",".join(bench.ALL_SETS))
    parser.add_argument("--work", default="/tmp/velk-accuracy-bench")
    parser.add_argument("--grid", help="the research grid file (default: the grid above)")
    parser.add_argument("--reuse", action="store_true")
    parser.add_argument("--detail", help="a rule and grid to print per set, as 'RULE@GRID'")
    args = parser.parse_args()
    names = [n for n in args.sets.split(",") if n]
    work = Path(args.work)
    (work / "out").mkdir(parents=True, exist_ok=True)
    sets = bench.load_sets(names, work)
    results = []
    for name, (X, y) in sets.items():
        grid_text = Path(args.grid).read_text() if args.grid else SET_GRIDS.get(name, RESEARCH_GRID)
        settings = [setting_key(*s) for s in grid_settings(grid_text)]
        result = run_set(args, args.velk, name, X, y, grid_text, settings)
        fold = bench.read_folds(name, len(y))
        result["nn1"] = bench.sklearn_accuracy(
            lambda: bench.KNeighborsClassifier(1, metric="manhattan", algorithm="brute"), X, y, fold)
        results.append(result)
        print(f"{name}: done", file=sys.stderr, flush=True)
    summarise(results, args.detail)


def summarise(results, detail):
    nn1 = sum(r["nn1"] for r in results) / len(results)
    print(f"sets: {', '.join(r['name'] for r in results)}; 1-NN mean {nn1:.2f} %")
    print("per set: nested accuracy − 1-NN's / mean % of the rows kept (* more than 2 points below 1-NN)\n")
    print("| grid | rule | " + " | ".join(r["name"] for r in results) + " | mean % | − 1-NN | sets < 50 % kept | "
          "sets > 2 below 1-NN |")
    print("|" + "---|" * (len(results) + 6))
    for grid, keep in GRIDS.items():
        for name, rule in rules():
            figures = [evaluate(r, rule, keep) for r in results]
            mean = sum(f[0] for f in figures) / len(figures)
            cells = [f"{a - r['nn1']:+.1f}/{k:.0f}" + ("*" if a < r["nn1"] - 2.0 else "")
                     for r, (a, k, _) in zip(results, figures)]
            under = sum(1 for f in figures if f[1] < 50.0)
            far = sum(1 for r, f in zip(results, figures) if f[0] < r["nn1"] - 2.0)
            print(f"| {grid} | {name} | " + " | ".join(cells) + f" | {mean:.2f} | {mean - nn1:+.2f} | {under} | {far} |")
            if detail == f"{name}@{grid}":
                for r, f in zip(results, figures):
                    print(f"|  | {r['name']} {f[0]:.3f} % kept {f[1]:.2f} %: "
                          f"{', '.join(setting_name(p) for p in f[2])} |")


if __name__ == "__main__":
    main()
