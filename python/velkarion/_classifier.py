"""The workbench's learner as a scikit-learn classifier."""

import errno
import numbers
import os

import numpy as np
from sklearn.base import BaseEstimator, ClassifierMixin
from sklearn.utils.multiclass import check_classification_targets
from sklearn.utils.validation import check_is_fitted

from . import _core

try:  # scikit-learn 1.6 and later
    from sklearn.utils.validation import validate_data as _validate_data
except ImportError:  # earlier releases validate through the estimator's method
    def _validate_data(estimator, *args, **kwargs):
        return estimator._validate_data(*args, **kwargs)


_MODES = {"velk1": _core.VELK1, "velk2": _core.VELK2}
_MEASURES = {
    "cityblock": _core.CITYBLOCK,
    "euclidean": _core.EUCLIDEAN,
    "chebyshev": _core.CHEBYSHEV,
}
_MAX_THREADS = 1024
_MAX_VOTES = 99
# The input names a model fitted without a frame's names is saved with.
_DEFAULT_NAME = "x{}"


def _word(table, number):
    return next(word for word, n in table.items() if n == number)


def _labels_from_text(texts):
    """The labels of a schema file: integers or reals when every label reads
    back as one exactly as written, else the texts."""
    def parsed(kind):
        try:
            values = [kind(t) for t in texts]
        except ValueError:
            return None
        return values if all(str(v) == t for v, t in zip(values, texts)) else None

    for kind, dtype in ((int, np.int64), (float, np.float64)):
        values = parsed(kind)
        if values is not None:
            return np.array(values, dtype=dtype)
    return np.array(texts, dtype=object)


class VelkClassifier(ClassifierMixin, BaseEstimator):
    """Classifier by the kept instances' neighbourhoods (VELK-1 and VELK-2).

    Training gives every training row a neighbourhood that keeps clear of
    the rows of other classes -- a ball under ``measure`` (``"velk1"``) or a
    box, one half-width per feature (``"velk2"``) -- then pruning passes keep
    the rows that cover the most rows of their own class. An example goes to
    the first kept row (in training order) whose neighbourhood contains it,
    otherwise to the nearest kept row (or to a vote of the nearest ones, see
    ``fallback``), with a confidence factor: 1 at the row, 0 on its
    neighbourhood's border, negative outside.

    The results are those of the workbench (``velk``) bit for bit: ``fit``
    trains exactly as ``create`` of an instance file of the same rows in the
    same order followed by ``train``, and ``predict`` gives the class its
    test report gives. Inputs are taken as given (as the workbench reads
    them, through single precision); scale them in a ``Pipeline`` (e.g.
    ``MinMaxScaler``) where the features' units differ.

    Parameters
    ----------
    mode : {"velk1", "velk2"}, default="velk1"
        ``"velk1"``: one radius per kept row, a ball under ``measure``.
        ``"velk2"``: one half-width per feature, a box; boxes can be read as
        IF-THEN rules (:meth:`rules`).

    measure : {"cityblock", "euclidean", "chebyshev"}, default="cityblock"
        Distance between examples: the sum of absolute differences, the root
        of the sum of squares, or the largest absolute difference (the
        workbench's Hamming, Euclidian and Square). In ``"velk2"`` the boxes
        do not depend on it and an example outside every box goes to the
        nearest by city-block distance.

    alpha : float in [0, 1], default=1.0
        Scale of each neighbourhood. VELK-1: radius = (distance to the
        nearest row of another class - ``epsilon``) x ``alpha``; VELK-2:
        half-width = ``alpha`` x gap - ``epsilon``, the gap being the nearest
        one to another class's row on the feature the box is fixed on.

    delta : float >= 0, default=0.05
        Two rows agree when their outputs differ by less than ``delta``. The
        outputs are class indices 0, 1, 2, ...: any value in (0, 1] keeps
        every class apart; 1 or more lets neighbouring indices agree.

    epsilon : float in [0, 1], default=0.001
        Margin taken off every radius, so that a neighbourhood stops short
        of the nearest row of another class.

    fallback : "nearest" or int from 1 to 99, default="nearest"
        Where an example outside every kept neighbourhood goes: to the
        nearest kept row (``"nearest"``, as 1), or to the class a vote of the
        ``fallback`` nearest kept rows chooses, each weighing the inverse of
        its distance (the workbench's ``fallback vote K``).

    n_jobs : int, default=None
        Threads of the training and the classification: ``None`` one,
        ``-1`` every processor the process may use, ``-2`` all but one, and
        so on. The results do not depend on it.

    Attributes
    ----------
    classes_ : ndarray of shape (n_classes,)
        The class labels, sorted (after :meth:`load`, in the schema's order).

    n_features_in_ : int
        Number of features seen in ``fit``.

    feature_names_in_ : ndarray of shape (n_features_in_,)
        Names of the features, when ``X`` was a frame with string column
        names.

    kept_ : ndarray of shape (n_kept,)
        Indices of the training rows training kept (only after ``fit``; a
        saved model holds the kept rows alone, so a loaded one has none).

    centres_ : ndarray of shape (n_kept, n_features_in_)
        The kept rows' inputs, as the model holds them (single precision).

    radii_ : ndarray of shape (n_kept,)
        The kept rows' radii (``"velk1"`` only).

    boxes_ : ndarray of shape (n_kept, n_features_in_)
        The kept rows' half-widths per feature around ``centres_``
        (``"velk2"`` only); 1e8 or more leaves a feature unconstrained.

    Notes
    -----
    The defaults and ranges are the workbench's (its settings, Learning
    dialog and setup file).

    Where no kept row classifies an example (every one at a distance of 1e8
    or more: the workbench's "Unclassified"), ``predict`` gives the class
    most kept rows have (the first in ``classes_`` on ties) and
    :meth:`predict_confidence` gives NaN.

    :meth:`predict_proba` is 1 for the predicted class and 0 for the others:
    an example's class is decided by one kept row, and the learner has no
    probability model. The confidence factor (:meth:`predict_confidence`) is
    the graded measure of how deep the example lies in that row's
    neighbourhood.

    Examples
    --------
    >>> from sklearn.datasets import load_iris
    >>> from velkarion import VelkClassifier
    >>> X, y = load_iris(return_X_y=True)
    >>> VelkClassifier(mode="velk2").fit(X, y).score(X, y)
    1.0
    """

    def __init__(self, mode="velk1", measure="cityblock", alpha=1.0, delta=0.05, epsilon=0.001, fallback="nearest",
                 n_jobs=None):
        self.mode = mode
        self.measure = measure
        self.alpha = alpha
        self.delta = delta
        self.epsilon = epsilon
        self.fallback = fallback
        self.n_jobs = n_jobs

    # -- parameters -------------------------------------------------------

    def _settings(self):
        if self.mode not in _MODES:
            raise ValueError(f"mode must be one of {sorted(_MODES)}, not {self.mode!r}")
        if self.measure not in _MEASURES:
            raise ValueError(f"measure must be one of {sorted(_MEASURES)}, not {self.measure!r}")
        ranges = {"alpha": (0.0, 1.0), "delta": (0.0, np.inf), "epsilon": (0.0, 1.0)}
        for name, (low, high) in ranges.items():
            value = getattr(self, name)
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
                raise TypeError(f"{name} must be a real number, not {value!r}")
            if not (np.isfinite(value) and low <= value <= high):
                upper = "up" if high == np.inf else f"to {high:g}"
                raise ValueError(f"{name} must be a finite number from {low:g} {upper}, not {value!r}")
        return (_MODES[self.mode], _MEASURES[self.measure], float(self.alpha), float(self.delta),
                float(self.epsilon), self._votes())

    def _votes(self):
        """The workbench's fallback votes: 0 the nearest kept row, else K."""
        f = self.fallback
        if isinstance(f, str) and f == "nearest":
            return 0
        if isinstance(f, bool) or not isinstance(f, numbers.Integral) or not 1 <= f <= _MAX_VOTES:
            raise ValueError(f"fallback must be 'nearest' or a whole number from 1 to {_MAX_VOTES}, not {f!r}")
        return 0 if f == 1 else int(f)

    def _threads(self):
        """The workbench's thread count for n_jobs (0: every processor)."""
        n = self.n_jobs
        if n is None:
            return 1
        if isinstance(n, bool) or not isinstance(n, numbers.Integral) or n == 0:
            raise ValueError(f"n_jobs must be None or a non-zero integer, not {n!r}")
        if n == -1:
            return 0
        if n < 0:
            n = _core.available_processors() + 1 + n
        return int(min(max(n, 1), _MAX_THREADS))

    # -- training and classification --------------------------------------

    def fit(self, X, y):
        """Train on the rows of X with the classes y, in their order.

        Parameters
        ----------
        X : array-like of shape (n_samples, n_features)
            Finite numbers; a frame's string column names become
            ``feature_names_in_`` and the names in :meth:`rules`.
        y : array-like of shape (n_samples,)
            Class labels: numbers or strings.

        Returns
        -------
        self : VelkClassifier
        """
        # A refused or interrupted fit leaves the estimator as it was.
        before = dict(self.__dict__)
        try:
            return self._fit(X, y)
        except BaseException:
            self.__dict__.clear()
            self.__dict__.update(before)
            raise

    def _fit(self, X, y):
        settings = self._settings()
        threads = self._threads()
        X, y = _validate_data(self, X, y, dtype=[np.float64, np.float32])
        check_classification_targets(y)
        self.classes_, row_class = np.unique(y, return_inverse=True)
        name = getattr(y, "name", None)
        self._class_name = name if isinstance(name, str) and name else "class"
        model = _core.Model()
        model.fit(X, row_class.astype(np.float64), settings, threads)
        self._install(model, row_class.astype(np.int64), schema=None)
        self.kept_ = model.active_rows()
        return self

    def _install(self, model, row_class, schema):
        self._model = model
        self._row_class = row_class
        self._schema = schema
        kept_classes = row_class[model.active_rows()]
        counts = np.bincount(kept_classes, minlength=len(self.classes_))
        self._fallback = int(np.argmax(counts))

    def _classify(self, X):
        check_is_fitted(self, "_model")
        X = _validate_data(self, X, dtype=[np.float64, np.float32], reset=False)
        scaling = self._input_scaling()
        if scaling is not None:
            # As the workbench reads a file's value: through single
            # precision, then scaled.
            offset, factor = scaling
            with np.errstate(over="ignore"):
                X = (X.astype(np.float32).astype(np.float64) - offset) / factor
        rows, confidence = self._model.classify(X, self._threads())
        classes = np.where(rows >= 0, self._row_class[np.maximum(rows, 0)], self._fallback)
        return classes, confidence

    def predict(self, X):
        """The class of each example, as the workbench's test report gives it.

        Parameters
        ----------
        X : array-like of shape (n_samples, n_features)

        Returns
        -------
        y : ndarray of shape (n_samples,)
        """
        classes, _ = self._classify(X)
        return self.classes_[classes]

    def predict_proba(self, X):
        """1 for the predicted class, 0 for the others (see Notes).

        Parameters
        ----------
        X : array-like of shape (n_samples, n_features)

        Returns
        -------
        proba : ndarray of shape (n_samples, n_classes)
            Columns in the order of ``classes_``; every row sums to 1 and its
            largest entry is the prediction.
        """
        classes, _ = self._classify(X)
        proba = np.zeros((len(classes), len(self.classes_)))
        proba[np.arange(len(classes)), classes] = 1.0
        return proba

    def predict_confidence(self, X):
        """The confidence factor of each prediction, as the test report's CF.

        1 at the kept row that classifies the example, 0 on the border of its
        neighbourhood, negative outside it; NaN where no row classifies it.

        Parameters
        ----------
        X : array-like of shape (n_samples, n_features)

        Returns
        -------
        cf : ndarray of shape (n_samples,)
        """
        _, confidence = self._classify(X)
        return confidence

    # -- the model as the workbench holds it ------------------------------

    def _kept_state(self):
        check_is_fitted(self, "_model")
        state = self._model.state()
        rows = self._model.active_rows()
        return state, rows

    @property
    def centres_(self):
        state, rows = self._kept_state()
        return state["inputs"][rows]

    @property
    def radii_(self):
        state, rows = self._kept_state()
        if state["settings"][0] != _core.VELK1:
            raise AttributeError("radii_ belongs to mode 'velk1'; a 'velk2' model has boxes_")
        return state["radii"][rows, 0] if state["radii"].shape[1] else np.zeros(len(rows))

    @property
    def boxes_(self):
        state, rows = self._kept_state()
        if state["settings"][0] != _core.VELK2:
            raise AttributeError("boxes_ belongs to mode 'velk2'; a 'velk1' model has radii_")
        return state["radii"][rows]

    def _input_names(self):
        names = getattr(self, "feature_names_in_", None)
        if names is not None:
            return [str(n) for n in names]
        return [_DEFAULT_NAME.format(j) for j in range(self.n_features_in_)]

    def _input_scaling(self):
        if self._schema is None or self._schema["scaling"] == "none":
            return None
        inputs = self._schema["inputs"]
        return (np.array([a[3] for a in inputs]), np.array([a[4] for a in inputs]))

    def _schema_for_files(self):
        """The schema file's content: the loaded one, or the names, no
        scaling and the labels as one class index."""
        if self._schema is not None:
            return self._schema
        return {
            "relation": "velkarion",
            "scaling": "none",
            "outputs": "index",
            "class_name": self._class_name,
            "class_nominal": True,
            "labels": [str(c) for c in self.classes_],
            "inputs": [(name, False, [], 0.0, 1.0) for name in self._input_names()],
        }

    def rules(self):
        """The kept boxes as named IF-THEN rules (mode ``"velk2"``).

        The text of the workbench's named rule file: the feature names
        (``feature_names_in_``, else ``x0``, ``x1``, ...) and the class
        labels, bounds in the units of X.

        Returns
        -------
        text : str
        """
        check_is_fitted(self, "_model")
        return self._model.named_rules(self._schema_for_files())

    def save(self, path):
        """Write the model as the workbench saves one: ``BASE.sav`` and
        ``BASE.schema`` (names and labels), which the window and ``velk``
        load. ``path`` is the base, with or without ``.sav``; ``OSError``
        when a file can not be written."""
        check_is_fitted(self, "_model")
        self._model.save(_base_of(path), self._schema_for_files())

    @classmethod
    def load(cls, path, **params):
        """A model read from ``BASE.sav`` and, when there, ``BASE.schema``.

        The file keeps the kept rows and the mode; the measure and ``delta``
        are settings, as in the workbench, so pass those the model was
        trained with (``params`` are the constructor's). The classes come
        from the schema's labels (integers or reals where every label reads
        back as one), else from the rows' output values.
        """
        estimator = cls(**params)
        settings = estimator._settings()
        base = _base_of(path)
        if not os.path.isfile(base + ".sav"):
            raise FileNotFoundError(errno.ENOENT, "No model file", base + ".sav")
        model = _core.Model()
        model.settings = settings
        schema = model.load(base)
        state = model.state()
        estimator.mode = _word(_MODES, state["settings"][0])
        outputs = state["outputs"]
        if schema is not None and any(a[1] for a in schema["inputs"]):
            raise ValueError("The model has nominal inputs, which this class does not take.")
        if schema is not None and schema["class_nominal"]:
            labels = schema["labels"]
            if schema["outputs"] == "onehot":
                row_class = np.argmax(outputs, axis=1) if outputs.shape[0] else np.zeros(0, np.int64)
            else:
                values = outputs[:, 0]
                row_class = values.astype(np.int64)
                if np.any(row_class != values) or np.any((row_class < 0) | (row_class >= len(labels))):
                    raise ValueError("The model's outputs are not indices of its schema's labels.")
            estimator.classes_ = _labels_from_text(labels)
        else:
            if outputs.shape[1] != 1:
                raise ValueError(f"The model has {outputs.shape[1]} outputs and no class labels to read them by.")
            classes, row_class = np.unique(outputs[:, 0], return_inverse=True)
            whole = classes.astype(np.int64)
            estimator.classes_ = whole if np.all(whole == classes) else classes
        estimator.n_features_in_ = state["inputs"].shape[1]
        if schema is not None:
            names = [a[0] for a in schema["inputs"]]
            if names != [_DEFAULT_NAME.format(j) for j in range(len(names))]:
                estimator.feature_names_in_ = np.array(names, dtype=object)
            estimator._class_name = schema["class_name"]
        else:
            estimator._class_name = "class"
        estimator._install(model, np.asarray(row_class, dtype=np.int64), schema)
        return estimator

    # -- pickling ---------------------------------------------------------

    def __getstate__(self):
        state = dict(super().__getstate__())
        if "_model" in state:
            state["_model"] = state["_model"].state()
        return state

    def __setstate__(self, state):
        state = dict(state)
        state.setdefault("fallback", "nearest")  # pickled before there was a choice
        if "_model" in state:
            model = _core.Model()
            model.set_state(state["_model"])
            state["_model"] = model
        super().__setstate__(state)


def _base_of(path):
    path = os.fspath(path)
    return path[:-4] if path.endswith(".sav") else path
