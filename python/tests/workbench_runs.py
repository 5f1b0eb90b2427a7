"""Running the workbench's `velk` beside the Python package: its files read
into arrays, its reports read back."""

import csv
import os
import subprocess
from pathlib import Path

import numpy as np

REPOSITORY = Path(__file__).resolve().parents[2]
DATA = REPOSITORY / "data"
SHARED_DATA = Path(os.environ.get("VELK_SHARED_DATA", "/work/shared/data"))

# The command line's word for each measure of the package.
MEASURE_WORDS = {"cityblock": "hamming", "euclidean": "euclidian", "chebyshev": "square"}


def velk_path():
    path = Path(os.environ.get("VELK", REPOSITORY / "build" / "shell" / "cli" / "velk"))
    if not path.is_file():
        raise FileNotFoundError(f"velk not found at {path}: build it or set VELK")
    return path


def run_velk(commands, cwd):
    """Runs `velk -c COMMANDS` in cwd; returns its standard output."""
    done = subprocess.run([str(velk_path()), "-c", "; ".join(commands)], cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"velk failed ({done.returncode}) on {commands}:\n{done.stdout}\n{done.stderr}")
    return done.stdout


def read_instance_file(path):
    """The rows of a .net file: inputs (n, d) and outputs (n, m)."""
    text = Path(path).read_text()
    words = text[text.index("#") + 1:].split()
    d, m, n = int(words[1]), int(words[3]), int(words[5])
    values = np.array([float(w) for w in words[6:6 + n * (d + m)]]).reshape(n, d + m)
    return values[:, :d], values[:, d:]


def read_test_file(path, d, m):
    """The examples of a .tes file: inputs (n, d) and expected outputs (n, m)."""
    words = Path(path).read_text().split()
    n = int(words[1])
    values = np.array([float(w) for w in words[2:2 + n * (d + m)]]).reshape(n, d + m)
    return values[:, :d], values[:, d:]


def removed_rows(log_path):
    """The rows the training log names as removed."""
    line = next(l for l in Path(log_path).read_text().splitlines() if l.startswith("Removing Instances:"))
    words = line[len("Removing Instances:"):].split("Instances Removed:")[0].split()
    return [int(w) for w in words]


def read_predictions(path):
    """The predictions file of a test: (predicted, CF, correct) per example."""
    with open(path, newline="") as f:
        return [(row["predicted"], row["CF"], row["correct"]) for row in csv.DictReader(f)]
