"""The model as the workbench knows it: named rules from a frame, model files
read by velk and from velk (names, labels, scaling), pickling, and the
package in scikit-learn's tools (grid search on several processes)."""

import _thread
import pickle
import shutil
import signal
import tempfile
import threading
import unittest
from pathlib import Path

import numpy as np
import pandas as pd
from sklearn.datasets import load_iris
from sklearn.model_selection import GridSearchCV, StratifiedKFold
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import MinMaxScaler

from velkarion import VelkClassifier
from workbench_runs import DATA, read_predictions, run_velk


def iris_frames():
    train = pd.read_csv(DATA / "iris-train.csv")
    test = pd.read_csv(DATA / "iris-test.csv")
    return train.drop(columns="class"), train["class"], test.drop(columns="class"), test["class"]


class NamedModels(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.work = Path(self.tmp.name)
        for name in ("iris-train.csv", "iris-test.csv"):
            shutil.copy(DATA / name, self.work / name)

    def tearDown(self):
        self.tmp.cleanup()

    def test_frame_names_and_labels_reach_the_rules_as_velk_writes_them(self):
        X, y, _, _ = iris_frames()
        model = VelkClassifier(mode="velk2").fit(X, y)
        self.assertEqual(list(model.feature_names_in_), list(X.columns))
        run_velk(["scale none", "create iris-train.csv", "mode velk2", "train", "extract rules"], self.work)
        self.assertEqual(model.rules(), (self.work / "rules.named.rul").read_text())
        self.assertIn("petal_length", model.rules())
        self.assertIn("THEN Iris-setosa ;", model.rules())

    def test_named_model_saved_in_python_tests_in_velk_as_in_python(self):
        X, y, X_test, _ = iris_frames()
        model = VelkClassifier(mode="velk2", measure="euclidean").fit(X, y)
        model.save(self.work / "python")
        run_velk(["load python", "measure euclidian", "test iris-test.csv tested"], self.work)
        report = read_predictions(self.work / "tested.predictions.csv")
        self.assertEqual([(p, c) for p, c, _ in report],
                         [(p, f"{c:.5f}") for p, c in zip(model.predict(X_test), model.predict_confidence(X_test))])
        loaded = VelkClassifier.load(self.work / "python.sav", measure="euclidean")
        self.assertEqual(list(loaded.feature_names_in_), list(X.columns))
        self.assertEqual(list(loaded.classes_), list(model.classes_))
        self.assertEqual(loaded.rules(), model.rules())

    def test_scaled_model_trained_in_velk_classifies_raw_frames_in_python(self):
        # velk scales the CSV's inputs to [0, 1] by the training rows; the
        # schema carries the scaling, and the loaded model applies it.
        _, _, X_test, _ = iris_frames()
        run_velk(["create iris-train.csv", "mode velk1", "train", "save velk", "load velk", "test iris-test.csv tested"],
                 self.work)
        loaded = VelkClassifier.load(self.work / "velk")
        report = read_predictions(self.work / "tested.predictions.csv")
        self.assertEqual([(p, c) for p, c, _ in report],
                         [(p, f"{c:.5f}") for p, c in zip(loaded.predict(X_test), loaded.predict_confidence(X_test))])
        self.assertEqual(list(loaded.classes_), ["Iris-setosa", "Iris-versicolor", "Iris-virginica"])
        loaded.save(self.work / "again")
        # The names and the scaling come back as they were; the last line
        # binds each schema to its own model file, which Python writes
        # without the removed rows' empty lines.
        def names_and_scaling(path):
            return [l for l in path.read_text().splitlines() if not l.startswith("model ")]
        self.assertEqual(names_and_scaling(self.work / "again.schema"), names_and_scaling(self.work / "velk.schema"))
        run_velk(["load again", "test iris-test.csv again-tested"], self.work)
        self.assertEqual((self.work / "again-tested.predictions.csv").read_text(),
                         (self.work / "tested.predictions.csv").read_text())


class LabelsAndPickling(unittest.TestCase):
    def test_labels_of_any_kind_come_back_from_predict_pickle_and_files(self):
        X, y = load_iris(return_X_y=True)
        cases = {
            "strings": np.array(["setosa", "versicolor", "virginica"], dtype=object)[y],
            "negative integers": y - 7,
            "reals": y + 10.0,
        }
        for kind, labels in cases.items():
            with self.subTest(labels=kind), tempfile.TemporaryDirectory() as tmp:
                model = VelkClassifier(mode="velk2").fit(X, labels)
                predicted = model.predict(X)
                self.assertEqual(predicted.dtype, labels.dtype)
                np.testing.assert_array_equal(predicted, labels)
                model.save(Path(tmp) / "m")
                loaded = VelkClassifier.load(Path(tmp) / "m")
                np.testing.assert_array_equal(loaded.classes_, model.classes_)
                np.testing.assert_array_equal(loaded.predict(X), predicted)

    def test_pickled_model_is_the_same_model(self):
        X, y = load_iris(return_X_y=True)
        for mode in ("velk1", "velk2"):
            with self.subTest(mode=mode), tempfile.TemporaryDirectory() as tmp:
                model = VelkClassifier(mode=mode, measure="chebyshev", alpha=0.9).fit(X, y)
                copy = pickle.loads(pickle.dumps(model))
                self.assertEqual(copy.get_params(), model.get_params())
                np.testing.assert_array_equal(copy.predict(X), model.predict(X))
                np.testing.assert_array_equal(copy.predict_confidence(X), model.predict_confidence(X))
                np.testing.assert_array_equal(copy.kept_, model.kept_)
                model.save(Path(tmp) / "a")
                copy.save(Path(tmp) / "b")
                self.assertEqual((Path(tmp) / "a.sav").read_bytes(), (Path(tmp) / "b.sav").read_bytes())

    def test_a_pickle_keeps_the_fallback_and_one_made_before_it_reads_as_nearest(self):
        X, y = load_iris(return_X_y=True)
        model = VelkClassifier(alpha=0.3, fallback=4).fit(X, y)
        copy = pickle.loads(pickle.dumps(model))
        self.assertEqual(copy._model.settings[5], 4)
        np.testing.assert_array_equal(copy.predict(X + 0.3), model.predict(X + 0.3))
        state = model.__getstate__()
        state["_model"]["settings"] = state["_model"]["settings"][:5]
        del state["fallback"]
        old = VelkClassifier.__new__(VelkClassifier)
        old.__setstate__(state)
        self.assertEqual(old._model.settings[5], 0)
        self.assertEqual(old.get_params()["fallback"], "nearest")

    def test_file_errors(self):
        X, y = load_iris(return_X_y=True)
        model = VelkClassifier().fit(X, y)
        with tempfile.TemporaryDirectory() as tmp:
            with self.assertRaises(OSError):
                model.save(Path(tmp) / "missing folder" / "m")
            with self.assertRaises(FileNotFoundError):
                VelkClassifier.load(Path(tmp) / "none")
            (Path(tmp) / "bad.sav").write_text("1 2 4 1\n0.5 x\n")
            with self.assertRaises(ValueError):
                VelkClassifier.load(Path(tmp) / "bad")

    def test_radii_or_boxes_by_mode(self):
        X, y = load_iris(return_X_y=True)
        one = VelkClassifier().fit(X, y)
        self.assertEqual(one.radii_.shape, one.kept_.shape)
        self.assertFalse(hasattr(one, "boxes_"))
        with self.assertRaises(ValueError):
            one.rules()
        two = VelkClassifier(mode="velk2").fit(X, y)
        self.assertEqual(two.boxes_.shape, (len(two.kept_), 4))
        np.testing.assert_array_equal(two.centres_, X[two.kept_].astype(np.float32))


class ScikitLearnUse(unittest.TestCase):
    def test_grid_search_gives_the_same_scores_on_one_and_several_processes(self):
        X, y = load_iris(return_X_y=True)
        grid = {"velkclassifier__mode": ["velk1", "velk2"],
                "velkclassifier__measure": ["cityblock", "euclidean", "chebyshev"],
                "velkclassifier__alpha": [0.8, 1.0]}
        scores = []
        for n_jobs in (1, 3):
            search = GridSearchCV(make_pipeline(MinMaxScaler(), VelkClassifier()), grid,
                                  cv=StratifiedKFold(5, shuffle=True, random_state=0), n_jobs=n_jobs)
            scores.append(search.fit(X, y).cv_results_["mean_test_score"])
        np.testing.assert_array_equal(scores[0], scores[1])

    def test_threads_do_not_change_the_results(self):
        rng = np.random.default_rng(3)
        X = rng.uniform(size=(3000, 4))
        y = (X[:, 0] + rng.normal(scale=0.1, size=3000) > 0.5).astype(int)
        one = VelkClassifier(n_jobs=None).fit(X, y)
        every = VelkClassifier(n_jobs=-1).fit(X, y)
        np.testing.assert_array_equal(one.kept_, every.kept_)
        np.testing.assert_array_equal(one.predict_confidence(X), every.predict_confidence(X))

    def test_interrupt_ends_a_fit_and_keeps_the_model_before_it(self):
        X, y = load_iris(return_X_y=True)
        model = VelkClassifier(mode="velk2").fit(X, y)
        before = model.predict(X)
        rng = np.random.default_rng(5)
        big = rng.uniform(0, 100, size=(40000, 16))
        labels = (big[:, 0] > big[:, 1]).astype(int)
        # A shell's background job starts with Ctrl-C ignored, and then
        # interrupt_main does nothing: give the test Python's own handler.
        earlier = signal.signal(signal.SIGINT, signal.default_int_handler)
        self.addCleanup(signal.signal, signal.SIGINT, earlier)
        timer = threading.Timer(0.3, _thread.interrupt_main)
        timer.start()
        try:
            with self.assertRaises(KeyboardInterrupt):
                for _ in range(20):  # far longer than the timer
                    model.fit(big, labels)
        finally:
            timer.cancel()
        self.assertEqual(model.n_features_in_, 4)
        np.testing.assert_array_equal(model.predict(X), before)

    def test_refused_inputs_and_parameters(self):
        X, y = load_iris(return_X_y=True)
        for value in (np.nan, np.inf, 1e39):
            bad = X.copy()
            bad[5, 2] = value
            with self.subTest(value=value):
                with self.assertRaises(ValueError):
                    VelkClassifier().fit(bad, y)
                with self.assertRaises(ValueError):
                    VelkClassifier().fit(X, y).predict(bad)
        for params in ({"alpha": 1.5}, {"delta": -1}, {"epsilon": np.nan}, {"mode": "velk3"},
                       {"measure": "hamming"}, {"n_jobs": 0}, {"fallback": 0}, {"fallback": 100},
                       {"fallback": "vote"}, {"fallback": True}, {"fallback": 2.0}):
            with self.subTest(params=params), self.assertRaises(ValueError):
                VelkClassifier(**params).fit(X, y)

    def test_probabilities_are_the_prediction(self):
        X, y = load_iris(return_X_y=True)
        model = VelkClassifier().fit(X[::2], y[::2])
        proba = model.predict_proba(X)
        np.testing.assert_array_equal(proba.sum(axis=1), 1.0)
        np.testing.assert_array_equal(model.classes_[proba.argmax(axis=1)], model.predict(X))


if __name__ == "__main__":
    unittest.main()
