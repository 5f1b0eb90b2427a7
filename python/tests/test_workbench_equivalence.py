"""The package against `velk` on the bundled and the shared data sets, every
mode and measure: the kept rows, the model file byte for byte, and each test
example's class and confidence factor as the test report gives them; then
the model files crossing over (Python's loaded by velk, velk's by Python)."""

import shutil
import tempfile
import unittest
from pathlib import Path

import numpy as np

from velkarion import VelkClassifier
from workbench_runs import (DATA, MEASURE_WORDS, SHARED_DATA, read_instance_file, read_predictions,
                            read_test_file, removed_rows, run_velk)


def write_synthetic(folder):
    """A data set large enough for the training's and the classification's
    index (VELK-1 from 2,060 rows at 3 inputs): 6,000 rows on a coarse grid,
    so distances tie, of 3 classes in random order; 3,000 test examples."""
    rng = np.random.default_rng(30)
    def rows(n):
        return np.round(rng.uniform(0, 4, size=(n, 3)), 1).astype(np.float32), rng.integers(0, 3, size=n)
    X, y = rows(6000)
    with open(folder / "synthetic.net", "w") as f:
        f.write("synthetic grid rows\n#\nInputs 3 Outputs 1\nInstances 6000\n")
        f.writelines(" ".join(map(str, x)) + f" {c}\n" for x, c in zip(X, y))
    X, y = rows(3000)
    with open(folder / "synthetic.tes", "w") as f:
        f.write("NTestPatterns 3000\n")
        f.writelines(" ".join(map(str, x)) + f" {c}\n" for x, c in zip(X, y))
    return ("synthetic grid", folder / "synthetic.net", folder / "synthetic.tes")


def data_sets(folder):
    """(name, training .net, test .tes) of every data set there is."""
    sets = [("iris (bundled)", DATA / "iris-train.net", DATA / "iris-test.tes"), write_synthetic(folder)]
    for stem in ("iris", "wine", "breast_cancer"):
        if (SHARED_DATA / f"{stem}-train.net").is_file():
            sets.append((stem, SHARED_DATA / f"{stem}-train.net", SHARED_DATA / f"{stem}-test.tes"))
            sets.append((f"{stem}-norm", SHARED_DATA / f"{stem}-norm.net", SHARED_DATA / f"{stem}-norm.tes"))
    return sets


def report_cf(cf):
    return "" if np.isnan(cf) else f"{cf:.5f}"


class WorkbenchEquivalence(unittest.TestCase):
    table = []

    @classmethod
    def tearDownClass(cls):
        print("\nequivalence with velk (per case: examples, kept rows, identical predictions/CFs/kept rows/model)")
        print(f"{'data set':<22}{'mode':<7}{'measure':<11}{'examples':>9}{'kept':>6}  identical")
        for row in cls.table:
            print(f"{row[0]:<22}{row[1]:<7}{row[2]:<11}{row[3]:>9}{row[4]:>6}  {row[5]}")
        if not SHARED_DATA.is_dir():
            print(f"(the shared data sets were not found at {SHARED_DATA}; set VELK_SHARED_DATA)")

    def test_every_data_set_mode_and_measure(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.check_data_sets(data_sets(Path(tmp)))

    def check_data_sets(self, sets):
        for name, train_file, test_file in sets:
            X, outputs = read_instance_file(train_file)
            y = outputs[:, 0].astype(np.int64)
            X_test, expected = read_test_file(test_file, X.shape[1], 1)
            for mode in ("velk1", "velk2"):
                for measure in MEASURE_WORDS:
                    with self.subTest(data=name, mode=mode, measure=measure):
                        try:
                            kept = self.check_case(X, y, X_test, expected[:, 0], train_file, test_file, mode, measure)
                        except Exception:
                            self.table.append((name, mode, measure, len(X_test), "-", "NO"))
                            raise
                        self.table.append((name, mode, measure, len(X_test), kept, "yes"))

    def check_case(self, X, y, X_test, expected, train_file, test_file, mode, measure):
        with tempfile.TemporaryDirectory() as tmp:
            work = Path(tmp)
            shutil.copy(train_file, work / "train.net")
            shutil.copy(test_file, work / "test.tes")
            settings = [f"mode {mode}", f"measure {MEASURE_WORDS[measure]}"]
            run_velk(["create train", *settings, "train", "test test trained", "save velk"], work)

            model = VelkClassifier(mode=mode, measure=measure).fit(X, y)
            removed = set(removed_rows(work / "train.log"))
            self.assertEqual(list(model.kept_), [k for k in range(len(X)) if k not in removed])
            model.save(work / "python.sav")
            self.assertEqual((work / "python.sav").read_bytes(), (work / "velk.sav").read_bytes())

            predicted = model.predict(X_test)
            confidence = model.predict_confidence(X_test)
            report = read_predictions(work / "trained.predictions.csv")
            self.assertEqual([(p, c) for p, c, _ in report],
                             [(str(p), report_cf(c)) for p, c in zip(predicted, confidence)])
            errors = int(np.sum(predicted != expected))
            summary = (work / "trained.out").read_text().splitlines()[-1]
            self.assertEqual(summary, f"Number Examples={len(X_test)}, Total Errors={errors}, "
                                      f"Accuracy={(1 - errors / len(X_test)) * 100 if len(X_test) else 0:f} %")

            # Python's model tested by velk, velk's classified by Python.
            run_velk(["load python", f"measure {MEASURE_WORDS[measure]}", "test test from-python"], work)
            from_velk = VelkClassifier.load(work / "velk", measure=measure)
            self.assertEqual(from_velk.mode, mode)
            report = read_predictions(work / "from-python.predictions.csv")
            self.assertEqual([(p, c) for p, c, _ in report],
                             [(str(p), report_cf(c)) for p, c in
                              zip(from_velk.predict(X_test), from_velk.predict_confidence(X_test))])
            return len(model.kept_)


class FallbackEquivalence(unittest.TestCase):
    """A vote of the nearest kept rows for the examples outside every
    neighbourhood, as `fallback vote K` decides them."""

    def test_vote_predicts_as_velk(self):
        with tempfile.TemporaryDirectory() as tmp:
            work = Path(tmp)
            _, train_file, test_file = write_synthetic(work)
            X, outputs = read_instance_file(train_file)
            y = outputs[:, 0].astype(np.int64)
            X_test, _ = read_test_file(test_file, X.shape[1], 1)
            for mode in ("velk1", "velk2"):
                with self.subTest(mode=mode):
                    run_velk(["create synthetic", f"mode {mode}", "learning 0.5 0.05 0.001", "fallback vote 5", "train",
                              "test synthetic voted"], work)
                    voted = VelkClassifier(mode=mode, alpha=0.5, fallback=5).fit(X, y)
                    report = read_predictions(work / "voted.predictions.csv")
                    self.assertEqual([(p, c) for p, c, _ in report],
                                     [(str(p), report_cf(c)) for p, c in
                                      zip(voted.predict(X_test), voted.predict_confidence(X_test))])
                    nearest = VelkClassifier(mode=mode, alpha=0.5, fallback="nearest").fit(X, y)
                    self.assertFalse(np.array_equal(nearest.predict(X_test), voted.predict(X_test)))
                    one = VelkClassifier(mode=mode, alpha=0.5, fallback=1).fit(X, y)
                    np.testing.assert_array_equal(one.predict(X_test), nearest.predict(X_test))


if __name__ == "__main__":
    unittest.main()
