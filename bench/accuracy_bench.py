#!/usr/bin/python3
"""Accuracy and rows kept on 14 real data sets, side by side with
scikit-learn, all on the same stratified 10 folds (bench/folds/NAME.folds,
drawn once and kept), inputs scaled to [0, 1]:

- velk's default settings (`cv`), and with `fallback vote K` for each K asked;
- velk's nested tuning (`cv tune`, the default grid searched inside each
  fold's training part), for each objective asked (accuracy and balanced by
  default);
- scikit-learn's 1-NN (city-block) and RandomForest (100 trees);

then the targets of each objective's nested tuning, each met or not; the share
of the default cross-validation's test examples that fall outside every kept
neighbourhood, with the error rate inside and outside (the nearest row, and the
best of the votes); and the wall time of `tune` (the default grid, 10 folds) on
LetterRecognition.

    /usr/bin/python3 bench/accuracy_bench.py [--velk PATH] [--threads T]
        [--votes 3,5,9] [--sets iris,wine,...] [--work DIR] [--objectives accuracy,balanced]
        [--no-nested] [--compact] [--reuse]

Debian's python3 with python3-sklearn, weka's example files and R with
r-cran-mlbench (`scripts/setup.sh --bench`). Every velk run and the forest use
T threads (default 4: the machine is shared). `--draw-folds` draws the fold
files afresh (once; they are committed so that every run sees the same folds).
"""

import argparse
import csv
import gzip
import io
import os
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

import numpy as np
from scipy.io import arff
from sklearn import datasets
from sklearn.ensemble import RandomForestClassifier
from sklearn.model_selection import StratifiedKFold
from sklearn.neighbors import KNeighborsClassifier

REPOSITORY = Path(__file__).resolve().parents[1]
FOLDS_DIR = REPOSITORY / "bench" / "folds"
WEKA_EXAMPLES = Path("/usr/share/doc/weka/examples")
FOLDS = 10
FOLD_SEED = 20270104

SKLEARN_SETS = {"iris": datasets.load_iris, "wine": datasets.load_wine,
                "breast_cancer": datasets.load_breast_cancer, "digits": datasets.load_digits}
WEKA_SETS = {"glass": ["glass"], "ionosphere": ["ionosphere"], "diabetes": ["diabetes"],
             "segment": ["segment-challenge", "segment-test"]}
MLBENCH_SETS = ["Sonar", "Vehicle", "Vowel", "DNA", "Satellite", "LetterRecognition"]
ALL_SETS = list(SKLEARN_SETS) + list(WEKA_SETS) + MLBENCH_SETS


def read_arff(stem):
    for name in (stem + ".arff", stem + ".arff.gz"):
        path = WEKA_EXAMPLES / name
        if path.exists():
            raw = gzip.open(path, "rt") if name.endswith(".gz") else open(path)
            with raw:
                data, meta = arff.loadarff(io.StringIO(raw.read()))
            names = meta.names()
            X = np.array([[float(row[n]) for n in names[:-1]] for row in data])
            y = np.array([row[names[-1]].decode() for row in data])
            return X, y
    sys.exit(f"accuracy_bench: {stem}.arff is not in {WEKA_EXAMPLES} (scripts/setup.sh --bench)")


def read_mlbench(work):
    out = work / "mlbench"
    if not all((out / f"{n}.csv").exists() for n in MLBENCH_SETS):
        out.mkdir(parents=True, exist_ok=True)
        subprocess.run(["Rscript", str(REPOSITORY / "bench" / "mlbench_sets.R"), str(out)], check=True)
    sets = {}
    for name in MLBENCH_SETS:
        with open(out / f"{name}.csv", newline="") as f:
            rows = list(csv.reader(f))[1:]
        sets[name] = (np.array([[float(v) for v in r[:-1]] for r in rows]), np.array([r[-1] for r in rows]))
    return sets


def load_sets(names, work):
    mlbench = read_mlbench(work) if any(n in MLBENCH_SETS for n in names) else {}
    sets = {}
    for name in names:
        if name in SKLEARN_SETS:
            bunch = SKLEARN_SETS[name]()
            X, y = bunch.data, np.array([str(v) for v in bunch.target])
        elif name in WEKA_SETS:
            parts = [read_arff(stem) for stem in WEKA_SETS[name]]
            X, y = np.vstack([p[0] for p in parts]), np.concatenate([p[1] for p in parts])
        else:
            X, y = mlbench[name]
        sets[name] = (scaled(X), y)
    return sets


# Every column into [0, 1] over the whole set (a constant column becomes 0),
# then through single precision, as velk reads every number.
def scaled(X):
    low, high = X.min(axis=0), X.max(axis=0)
    spread = np.where(high > low, high - low, 1.0)
    return ((X - low) / spread).astype(np.float32)


def fold_file(name):
    return FOLDS_DIR / f"{name}.folds"


def draw_folds(sets):
    FOLDS_DIR.mkdir(exist_ok=True)
    for name, (X, y) in sets.items():
        fold = np.zeros(len(y), dtype=int)
        splitter = StratifiedKFold(n_splits=FOLDS, shuffle=True, random_state=FOLD_SEED)
        for k, (_, test) in enumerate(splitter.split(X, y)):
            fold[test] = k + 1
        fold_file(name).write_text("".join(f"{f}\n" for f in fold))


def read_folds(name, rows):
    fold = np.array([int(line) for line in fold_file(name).read_text().split()])
    if len(fold) != rows:
        sys.exit(f"accuracy_bench: {fold_file(name)} holds {len(fold)} folds for {rows} rows")
    return fold


def write_csv(path, X, y):
    with open(path, "w", newline="") as f:
        w = csv.writer(f, quoting=csv.QUOTE_MINIMAL)
        w.writerow([f"x{j}" for j in range(X.shape[1])] + ["class"])
        for row, label in zip(X, y):
            # The shortest text of each single-precision value reads back to it.
            w.writerow([np.format_float_positional(v, unique=True, trim="-") for v in row] + ["c" + label])


def sklearn_accuracy(make, X, y, fold):
    right = 0
    for k in range(1, FOLDS + 1):
        train, test = fold != k, fold == k
        model = make().fit(X[train].astype(np.float64), y[train])
        right += int((model.predict(X[test].astype(np.float64)) == y[test]).sum())
    return 100.0 * right / len(y)


def run_velk(velk, threads, commands, reuse=None):
    """The wall seconds of `velk -c` running the commands; with `reuse`, the
    result files it names, when all of them exist, stand for the run (None)."""
    if reuse and all(Path(f).exists() for f in reuse):
        return None
    script = "; ".join([f"threads {threads}"] + commands)
    started = time.monotonic()
    done = subprocess.run([velk, "-c", script], capture_output=True, text=True)
    seconds = time.monotonic() - started
    if done.returncode != 0:
        sys.exit(f"accuracy_bench: velk -c '{script}' failed:\n{done.stdout}{done.stderr}")
    return seconds


# Pooled accuracy and the rows kept as a percentage of a fold's training
# rows, averaged over the folds, from RESULT.cv.csv.
def cv_figures(result, rows):
    with open(f"{result}.cv.csv", newline="") as f:
        folds = list(csv.DictReader(f))
    tested = sum(int(r["tested"]) for r in folds)
    errors = sum(int(r["errors"]) for r in folds)
    kept = [100.0 * int(r["kept"]) / (rows - int(r["tested"])) for r in folds]
    return 100.0 * (tested - errors) / tested, sum(kept) / len(kept)


def removed_rows(log):
    """The training rows (numbered from 0 in the fold's training part) that a
    fold's pruning removed, from RESULT.foldK.log."""
    text = Path(log).read_text()
    start = text.index("Removing Instances:") + len("Removing Instances:")
    return {int(w) for w in text[start:text.index("Instances Removed:")].split()}


def outside_flags(result, X, fold):
    """Per example of the default cross-validation, whether it falls outside
    every kept neighbourhood. A VELK-1 confidence factor 1 - d/r is negative
    exactly outside the chosen (nearest) row's radius. It reads 1 both at
    distance 0 and for a kept row of radius 0 or less (a conflicting row
    closer than EPSILON) at a distance above 0: an
    example with a factor of 1 is inside when a kept row of its fold's
    training part has its inputs, otherwise outside."""
    with open(f"{result}.cv.predictions.csv", newline="") as f:
        predictions = list(csv.DictReader(f))
    kept = {}
    for k in range(1, FOLDS + 1):
        training = np.flatnonzero(fold != k)
        removed = removed_rows(f"{result}.fold{k}.log")
        kept[k] = training[[i not in removed for i in range(len(training))]]
    flags = []
    for i, r in enumerate(predictions):
        cf = float(r["CF"])
        if cf < 0.0:
            flags.append(True)
        elif r["CF"] == "1.00000":
            rows = kept[int(r["fold"])]
            flags.append(not (X[rows] == X[i]).all(axis=1).any())
        else:
            flags.append(False)
    return np.array(flags)


def wrong_predictions(result):
    with open(f"{result}.cv.predictions.csv", newline="") as f:
        return np.array([r["correct"] != "yes" for r in csv.DictReader(f)])


def chosen_settings(result):
    with open(f"{result}.cv.tune.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    # A box does not depend on the measure.
    words = Counter(f"{r['mode']}" + ("" if r["mode"] == "velk2" else f" {r['measure']}") + f" a{float(r['alpha']):g}"
                    + (f" d{float(r['delta']):g}" if float(r['delta']) != 0.05 else "")
                    + ("" if r['fallback'] == "nearest" else f" {r['fallback']}") for r in rows)
    return ", ".join(f"{w} ×{c}" if c > 1 else w for w, c in words.most_common())


OBJECTIVES = ("accuracy", "compact", "balanced")


def mark(met):
    return "met" if met else "not met"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--velk", default=str(REPOSITORY / "build" / "shell" / "cli" / "velk"))
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--tune-threads", type=int, help="threads of the timed tune (default: --threads; 0: all)")
    parser.add_argument("--votes", default="3,5,9", help="fallback vote K values to measure ('' for none)")
    parser.add_argument("--sets", default=",".join(ALL_SETS))
    parser.add_argument("--work", default="/tmp/velk-accuracy-bench")
    parser.add_argument("--grid", help="a tuning grid file for the nested tuning (default: the default grid)")
    parser.add_argument("--objectives", default="accuracy,balanced",
                        help="the objectives of the nested tunings (accuracy, compact, balanced)")
    parser.add_argument("--compact", action="store_true",
                        help="also the nested tuning by the fewest rows within one deviation of the best (`compact`)")
    parser.add_argument("--no-nested", action="store_true", help="leave out the nested tuning")
    parser.add_argument("--no-tune-time", action="store_true", help="leave out the timed tune on LetterRecognition")
    parser.add_argument("--reuse", action="store_true",
                        help="take the velk results already in the work folder instead of running them again")
    parser.add_argument("--draw-folds", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    names = [n for n in args.sets.split(",") if n]
    unknown = [n for n in names if n not in ALL_SETS]
    if unknown:
        sys.exit(f"accuracy_bench: unknown sets {unknown}; the sets: {','.join(ALL_SETS)}")
    votes = [int(v) for v in args.votes.split(",") if v]
    objectives = [] if args.no_nested else [o for o in args.objectives.split(",") if o]
    if args.compact and "compact" not in objectives:
        objectives.append("compact")
    if any(o not in OBJECTIVES for o in objectives):
        sys.exit(f"accuracy_bench: the objectives are {', '.join(OBJECTIVES)}")
    work = Path(args.work)
    (work / "out").mkdir(parents=True, exist_ok=True)
    sets = load_sets(names, work)
    if args.draw_folds:
        draw_folds(sets)
    grid = [f"tune grid {Path(args.grid).resolve()}"] if args.grid else []

    rows = []
    for name, (X, y) in sets.items():
        fold = read_folds(name, len(y))
        data = work / f"{name}.csv"
        write_csv(data, X, y)
        folds = fold_file(name)
        row = {"set": name, "rows": len(y), "inputs": X.shape[1], "classes": len(set(y))}
        base = work / "out" / name
        reuse = (lambda *files: files) if args.reuse else (lambda *files: None)
        row["default_s"] = run_velk(args.velk, args.threads, [f"cv {data} {base} {folds}"], reuse(f"{base}.cv.csv"))
        row["default"], row["default_kept"] = cv_figures(base, len(y))
        for k in votes:
            run_velk(args.velk, args.threads, [f"fallback vote {k}", f"cv {data} {base}-vote{k} {folds}"],
                     reuse(f"{base}-vote{k}.cv.csv"))
            row[f"vote{k}"], _ = cv_figures(f"{base}-vote{k}", len(y))
        outside, wrong = outside_flags(base, X, fold), wrong_predictions(base)
        row["outside"] = 100.0 * outside.mean()
        rate = lambda errors, where: 100.0 * errors[where].sum() / max(1, where.sum())
        row["error_inside"], row["error_nearest"] = rate(wrong, ~outside), rate(wrong, outside)
        if votes:
            # The most accurate vote over the whole set, ties to the fewer votes.
            best = max(votes, key=lambda k: (row[f"vote{k}"], -k))
            row["best_vote"], row["error_vote"] = best, rate(wrong_predictions(f"{base}-vote{best}"), outside)
        for objective in objectives:
            # The accuracy objective's files keep the name they always had.
            result = f"{base}-tuned" if objective == "accuracy" else f"{base}-{objective}"
            word = "" if objective == "accuracy" else f" {objective}"
            row[f"{objective}_s"] = run_velk(args.velk, args.threads,
                                             grid + [f"cv tune {data} {result} {folds}{word}"],
                                             reuse(f"{result}.cv.csv", f"{result}.cv.tune.csv"))
            row[objective], row[f"{objective}_kept"] = cv_figures(result, len(y))
            row[f"{objective}_chosen"] = chosen_settings(result)
        row["nn1"] = sklearn_accuracy(lambda: KNeighborsClassifier(1, metric="manhattan", algorithm="brute"), X, y, fold)
        row["rf"] = sklearn_accuracy(
            lambda: RandomForestClassifier(100, random_state=0, n_jobs=args.threads), X, y, fold)
        rows.append(row)
        took = lambda key: "reused" if row.get(key) is None else f"{row[key]:.1f} s"
        print(f"{name}: done ({took('default_s')} default"
              + "".join(f", {took(o + '_s')} {o}" for o in objectives) + ")", file=sys.stderr, flush=True)

    print_table(rows, votes, objectives)
    print_outside(rows, votes)
    if not args.no_tune_time and "LetterRecognition" in sets:
        data = work / "LetterRecognition.csv"
        threads = args.threads if args.tune_threads is None else args.tune_threads
        seconds = run_velk(args.velk, threads, grid + [f"tune {data} {work / 'out' / 'letter'} 10"])
        print(f"\ntune on LetterRecognition (20,000 rows, the default grid, 10 folds, threads {threads}): "
              f"{seconds:.1f} s wall — within a minute: {mark(seconds <= 60.0)}")
        print(tune_best(work / "out" / "letter"))


def tune_best(result):
    with open(f"{result}.tune.csv", newline="") as f:
        for r in csv.DictReader(f):
            if r["best"] == "1":
                return (f"best: {r['mode']} {r['measure']} alpha {float(r['alpha']):g}, "
                        f"{float(r['accuracy']):.3f} %, {float(r['kept_percent']):.1f} % kept")
    return "best: none"


def print_outside(rows, votes):
    head = ["set", "outside %", "error inside %", "error outside, nearest %"]
    head += ["error outside, best vote %"] if votes else []
    print("\ndefault cross-validation, examples outside every kept neighbourhood:")
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for r in rows:
        cells = [r["set"], f"{r['outside']:.1f}", f"{r['error_inside']:.1f}", f"{r['error_nearest']:.1f}"]
        cells += [f"{r['error_vote']:.1f} (vote {r['best_vote']})"] if votes else []
        print("| " + " | ".join(cells) + " |")


def print_table(rows, votes, objectives):
    head = ["set", "rows", "default %", "kept %"] + [f"vote{k} %" for k in votes]
    for o in objectives:
        head += [f"{o} %", "kept %"]
    head += ["1-NN %", "forest %"]
    head += [f"{o} − 1-NN" for o in objectives]
    head += [f"{o}: chosen" for o in objectives if o != "accuracy"]
    lines = []
    for r in rows:
        cells = [r["set"], str(r["rows"]), f"{r['default']:.1f}", f"{r['default_kept']:.1f}"]
        cells += [f"{r[f'vote{k}']:.1f}" for k in votes]
        for o in objectives:
            cells += [f"{r[o]:.1f}", f"{r[f'{o}_kept']:.1f}"]
        cells += [f"{r['nn1']:.1f}", f"{r['rf']:.1f}"]
        cells += [f"{r[o] - r['nn1']:+.1f}" for o in objectives]
        cells += [r[f"{o}_chosen"] for o in objectives if o != "accuracy"]
        lines.append(cells)
    mean = lambda key: sum(r[key] for r in rows) / len(rows)
    cells = ["mean", "", f"{mean('default'):.1f}", f"{mean('default_kept'):.1f}"]
    cells += [f"{mean(f'vote{k}'):.1f}" for k in votes]
    for o in objectives:
        cells += [f"{mean(o):.1f}", f"{mean(f'{o}_kept'):.1f}"]
    cells += [f"{mean('nn1'):.1f}", f"{mean('rf'):.1f}"]
    cells += [f"{mean(o) - mean('nn1'):+.1f}" for o in objectives]
    cells += ["" for o in objectives if o != "accuracy"]
    lines.append(cells)
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for cells in lines:
        print("| " + " | ".join(cells) + " |")
    for o in objectives:
        under = [r["set"] for r in rows if r[f"{o}_kept"] < 50.0]
        far = [f"{r['set']} {r[o] - r['nn1']:+.1f}" for r in rows if r[o] < r["nn1"] - 2.0]
        print(f"\nnested tuning, objective {o}:")
        print(f"- mean of the {len(rows)} sets {mean(o):.2f} % against 1-NN's {mean('nn1'):.2f} %: "
              f"{mark(mean(o) >= mean('nn1'))}")
        print(f"- fewer than half the rows kept on {len(under)} of {len(rows)} sets (target: at least 10): "
              f"{mark(len(under) >= 10)} (not on {', '.join(r['set'] for r in rows if r['set'] not in under) or 'none'})")
        print(f"- every set within 2 points of 1-NN or better: {mark(not far)}"
              + (f" (more than 2 points below: {', '.join(far)})" if far else ""))


if __name__ == "__main__":
    main()
