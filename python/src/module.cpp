// The Python module velkarion._core: the array model with NumPy arrays in
// and out. The arrays are read where they lie (any strides, float64 or
// float32); the only copy is the workbench's own table.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "array_model.h"
#include "learn/measure_table.h"
#include "store/data_schema.h"

namespace py = pybind11;

namespace velk {
namespace {

// Turns NumPy's byte strides into the element steps of MatrixView without copying, so the array
// has to outlive the view. A C-ordered float64 matrix of 3 columns has strides 24 and 8 and gives
// steps 3 and 1; the same matrix with its rows reversed has strides -24 and 8 and gives -3 and 1,
// which is why the steps are signed.
template <typename Real>
MatrixView<Real> ViewOf(const py::array& a) {
  if (a.ndim() != 2) throw py::value_error("expected a 2-dimensional array");
  const auto size = static_cast<py::ssize_t>(sizeof(Real));
  // The division below must leave no remainder, or the steps would point between elements: a
  // float64 column taken from 12-byte records has stride 12, and 12 % 8 = 4, so it is refused.
  if (a.strides(0) % size != 0 || a.strides(1) % size != 0) throw py::value_error("unaligned array");
  return MatrixView<Real>{static_cast<const Real*>(a.data()), static_cast<std::size_t>(a.shape(0)),
                          static_cast<std::size_t>(a.shape(1)), a.strides(0) / size, a.strides(1) / size};
}

// Calls body(view) with X as float64 or float32 where it lies; any other
// type as a float64 copy.
template <typename Body>
void WithMatrix(const py::array& x, Body&& body) {
  // The type test ignores the memory layout, so transposed and sliced arrays also take these two
  // paths; body has to accept a view of either type.
  if (py::isinstance<py::array_t<double>>(x)) return body(ViewOf<double>(x));
  if (py::isinstance<py::array_t<float>>(x)) return body(ViewOf<float>(x));
  // The copy is held in a local until body returns, because the view points into it. A failed
  // conversion gives an empty handle rather than an exception, hence the test that follows.
  py::array converted = py::array_t<double, py::array::forcecast>::ensure(x);
  if (!converted) throw py::value_error("X must hold numbers");
  body(ViewOf<double>(converted));
}

// Copies the leading rows * columns values into a new row-major array. The vector may be longer
// than that but not shorter, since its size is not checked here.
template <typename T>
py::array_t<T> MatrixOf(const std::vector<T>& values, std::size_t rows, std::size_t columns) {
  py::array_t<T> out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (rows * columns != 0) std::memcpy(out.mutable_data(), values.data(), rows * columns * sizeof(T));
  return out;
}

// Flattens an array of any layout row by row, converting its element type where needed. Only the
// total count is compared: a 2 x 3 array passes for size 6 and comes out as row 0, then row 1.
template <typename T>
std::vector<T> VectorOf(const py::array& a, std::size_t size, const char* what) {
  py::array_t<T, py::array::c_style | py::array::forcecast> c = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(a);
  // The null test has to come first, because a failed conversion has no size to ask for.
  if (!c || static_cast<std::size_t>(c.size()) != size) throw py::value_error(std::string("bad model state: ") + what);
  return std::vector<T>(c.data(), c.data() + size);
}

// Settings as (mode, measure, alpha, delta, epsilon, votes), the first two by
// the numbers the model file and the setup file write; votes 0 is the
// nearest row. A state pickled before the fallback had five.
ModelSettings SettingsOf(const py::tuple& t) {
  if (t.size() != 5 && t.size() != 6) {
    throw py::value_error("settings are (mode, measure, alpha, delta, epsilon, votes)");
  }
  const int mode = t[0].cast<int>();
  const int measure = t[1].cast<int>();
  if (mode != Number(LearnMode::Velk1) && mode != Number(LearnMode::Velk2)) throw py::value_error("bad mode");
  if (FindMeasure(static_cast<Metric>(measure)) == nullptr) throw py::value_error("bad measure");
  const long votes = t.size() == 6 ? t[5].cast<long>() : 0;
  // The range is checked while the number is still signed; cast first, -1 would become 4294967295.
  if (votes < 0 || votes > 99) throw py::value_error("bad votes");
  return ModelSettings{static_cast<LearnMode>(mode), static_cast<Metric>(measure), t[2].cast<double>(),
                       t[3].cast<double>(), t[4].cast<double>(), static_cast<std::uint32_t>(votes)};
}

// The inverse of SettingsOf, which reads by position: both must change together, and a reordering
// would misread states already pickled. It writes six items even for settings that came from five.
py::tuple TupleOf(const ModelSettings& s) {
  return py::make_tuple(Number(s.mode), Number(s.measure), s.alpha, s.delta, s.epsilon, s.votes);
}

// The schema as a dict of plain values, and back.
py::dict DictOf(const DataSchema& schema) {
  py::dict d;
  d["relation"] = schema.relation;
  d["scaling"] = std::string(ScalingWord(schema.scaling));
  d["outputs"] = std::string(EncodingWord(schema.outputs));
  d["class_name"] = schema.classAttribute.name;
  d["class_nominal"] = schema.classAttribute.kind == AttributeKind::Nominal;
  d["labels"] = schema.classAttribute.values;
  py::list inputs;
  // SchemaOf reads these five items back by position, and the order of the list is the order of
  // the schema's inputs.
  for (const SchemaAttribute& a : schema.inputs) {
    inputs.append(py::make_tuple(a.attribute.name, a.attribute.kind == AttributeKind::Nominal, a.attribute.values,
                                 a.offset, a.factor));
  }
  d["inputs"] = inputs;
  return d;
}

// Builds the schema aside and returns it only when complete. A missing key or a value of the wrong
// type raises from the lookup or the cast, so no half-filled schema gets out.
DataSchema SchemaOf(const py::dict& d) {
  DataSchema schema;
  schema.relation = d["relation"].cast<std::string>();
  if (!ParseScalingWord(d["scaling"].cast<std::string>(), schema.scaling)) throw py::value_error("bad scaling");
  if (!ParseEncodingWord(d["outputs"].cast<std::string>(), schema.outputs)) throw py::value_error("bad outputs");
  schema.classAttribute.name = d["class_name"].cast<std::string>();
  schema.classAttribute.kind = d["class_nominal"].cast<bool>() ? AttributeKind::Nominal : AttributeKind::Numeric;
  schema.classAttribute.values = d["labels"].cast<std::vector<std::string>>();
  for (const py::handle item : d["inputs"].cast<py::list>()) {
    const auto t = item.cast<py::tuple>();
    SchemaAttribute a;
    a.attribute.name = t[0].cast<std::string>();
    a.attribute.kind = t[1].cast<bool>() ? AttributeKind::Nominal : AttributeKind::Numeric;
    a.attribute.values = t[2].cast<std::vector<std::string>>();
    a.offset = t[3].cast<double>();
    a.factor = t[4].cast<double>();
    schema.inputs.push_back(std::move(a));
  }
  return schema;
}

// Runs body() on a thread of its own while this one waits with the
// interpreter's lock released, looking for signals (Ctrl-C) every 50 ms; on
// one, asks the model to stop and raises what the handler raised.
template <typename Body>
void Interruptible(ArrayModel& model, Body&& body) {
  std::exception_ptr failure;
  bool interrupted = false;
  {
    // From here to the end of the block body runs without the interpreter's lock, so it must not
    // touch Python objects; callers convert their arguments beforehand.
    py::gil_scoped_release unlocked;
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
      try {
        body();
      } catch (...) {
        // An exception that left the thread's function would end the process, so it is carried
        // over and rethrown on the calling thread.
        failure = std::current_exception();
      }
      // Setting the flag under the mutex keeps the waiting thread from testing it, finding it
      // false and then missing the notification.
      std::lock_guard lock(m);
      done = true;
      ended.notify_one();
    });
    std::unique_lock lock(m);
    while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      // After an interrupt the stop has been asked for and a Python error is pending, so signals
      // are not looked at again; the loop just waits for the worker, which still uses the caller's
      // data.
      if (interrupted) continue;
      // Waiting for the interpreter's lock can take long; the worker must be able to take the
      // mutex and report its end meanwhile. The wait tests the flag again after relocking, so an
      // end reported here is not lost.
      lock.unlock();
      {
        py::gil_scoped_acquire locked;
        interrupted = PyErr_CheckSignals() != 0;
      }
      if (interrupted) model.RequestStop();
      lock.lock();
    }
    lock.unlock();
    // A joinable thread must not be destroyed, and after the join the worker's failure can be read
    // without the mutex.
    worker.join();
  }
  // The interrupt goes first: the ModelError that the stop itself causes is dropped in favour of
  // the pending Python error, such as KeyboardInterrupt. Fetching that error needs the
  // interpreter's lock, which the end of the block took back.
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace
}  // namespace velk

PYBIND11_MODULE(_core, m) {
  using namespace velk;
  m.doc() = "The workbench's training, classification and model files over NumPy arrays.";
  py::register_exception<ModelError>(m, "ModelError", PyExc_ValueError);
  // Registered after its base on purpose: pybind11 tries the latest registration first, so a
  // FileError becomes an OSError instead of being caught as a ModelError. In Python the two are
  // therefore not related by inheritance.
  py::register_exception<FileError>(m, "FileError", PyExc_OSError);

  m.def("available_processors", &AvailableProcessors, "Processors this process may use.");
  m.attr("VELK1") = Number(LearnMode::Velk1);
  m.attr("VELK2") = Number(LearnMode::Velk2);
  // Each measure by its own name in capitals: CITYBLOCK, EUCLIDEAN, ...
  for (const NamedMeasure& named : kMeasureNames) {
    std::string name(named.ownName);
    // toupper is undefined for negative values, which a plain char can hold, hence the step
    // through unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m.attr(name.c_str()) = Number(named.number);
  }

  py::class_<ArrayModel>(m, "Model")
      .def(py::init<>())
      .def(
          "fit",
          [](ArrayModel& model, const py::array& x, const py::array& outputs, const py::tuple& settings,
             unsigned threads) {
            const ModelSettings s = SettingsOf(settings);
            // The expected size is the length of the first dimension, so one output per row is
            // enforced: a 4 x 2 array has length 4 but 8 values and is refused.
            std::vector<double> out = VectorOf<double>(outputs, static_cast<std::size_t>(py::len(outputs)), "outputs");
            WithMatrix(x, [&](auto view) { Interruptible(model, [&] { model.Fit(view, out, s, threads); }); });
          },
          py::arg("X"), py::arg("outputs"), py::arg("settings"), py::arg("threads"))
      .def(
          "classify",
          [](ArrayModel& model, const py::array& x, unsigned threads) {
            std::vector<Classified> found;
            WithMatrix(x, [&](auto view) {
              // Sized before the worker starts, since Classify writes one result per row through
              // the bare pointer.
              found.resize(view.rows);
              Interruptible(model, [&] { model.Classify(view, threads, found.data()); });
            });
            py::array_t<std::int64_t> rows(static_cast<py::ssize_t>(found.size()));
            py::array_t<double> confidence(static_cast<py::ssize_t>(found.size()));
            auto r = rows.mutable_unchecked<1>();
            auto c = confidence.mutable_unchecked<1>();
            for (std::size_t e = 0; e < found.size(); ++e) {
              const auto i = static_cast<py::ssize_t>(e);
              r(i) = found[e].row;
              // An unclassified example keeps its row of -1 and gets NaN, so its default
              // confidence of 0 can not be mistaken for a computed one.
              c(i) = found[e].row < 0 ? std::numeric_limits<double>::quiet_NaN() : found[e].confidence;
            }
            return py::make_tuple(rows, confidence);
          },
          py::arg("X"), py::arg("threads"))
      .def_property(
          "settings", [](const ArrayModel& model) { return TupleOf(model.CurrentSettings()); },
          [](ArrayModel& model, const py::tuple& t) { model.SetSettings(SettingsOf(t)); })
      .def("state",
           [](const ArrayModel& model) {
             const InstanceTable& t = model.table();
             const std::size_t n = t.NumInstances;
             py::dict d;
             d["inputs"] = MatrixOf(t.inputValues, n, t.NumInputs);
             d["radii"] = MatrixOf(t.radiusValues, n, t.NumInputs);
             d["outputs"] = MatrixOf(t.outputValues, n, t.NumOutputs);
             // The flag arrays can be longer than the table, so only the first n entries are
             // taken.
             std::vector<int> active(t.activeFlags.begin(), t.activeFlags.begin() + static_cast<std::ptrdiff_t>(n));
             std::vector<int> processed(t.processedFlags.begin(),
                                        t.processedFlags.begin() + static_cast<std::ptrdiff_t>(n));
             // Given no owner for the memory, the array constructor copies it, so the local
             // vectors may go when this returns.
             d["active"] = py::array_t<int>(static_cast<py::ssize_t>(n), active.data());
             d["processed"] = py::array_t<int>(static_cast<py::ssize_t>(n), processed.data());
             d["settings"] = TupleOf(model.CurrentSettings());
             return d;
           },
           "The whole table and the settings: what pickling keeps.")
      .def("set_state",
           [](ArrayModel& model, const py::dict& d) {
             const auto inputs = d["inputs"].cast<py::array>();
             const auto outputs = d["outputs"].cast<py::array>();
             // Tested before the second dimension of either array is read below.
             if (inputs.ndim() != 2 || outputs.ndim() != 2) throw py::value_error("bad model state");
             InstanceTable t;
             const auto n = static_cast<std::uint32_t>(inputs.shape(0));
             // Reshape comes first, because the block sizes it sets are the counts the arrays
             // below must match.
             t.Reshape(static_cast<std::uint32_t>(inputs.shape(1)), static_cast<std::uint32_t>(outputs.shape(1)), n);
             t.inputValues = VectorOf<double>(inputs, t.inputValues.size(), "inputs");
             t.radiusValues = VectorOf<double>(d["radii"].cast<py::array>(), t.radiusValues.size(), "radii");
             t.outputValues = VectorOf<double>(outputs, t.outputValues.size(), "outputs");
             t.activeFlags = VectorOf<int>(d["active"].cast<py::array>(), n, "active");
             t.processedFlags = VectorOf<int>(d["processed"].cast<py::array>(), n, "processed");
             // The model is touched only here: a bad array or bad settings raise first and leave
             // its present table in place.
             model.SetTable(std::move(t), SettingsOf(d["settings"].cast<py::tuple>()));
           })
      .def("active_rows",
           [](const ArrayModel& model) {
             const InstanceTable& t = model.table();
             std::vector<std::int64_t> rows;
             for (std::uint32_t k = 0; k < t.NumInstances; ++k) {
               // These indices are table rows, the same numbering classify returns, and not
               // positions among the kept rows.
               if (t.active(k)) rows.push_back(k);
             }
             return py::array_t<std::int64_t>(static_cast<py::ssize_t>(rows.size()), rows.data());
           },
           "The table rows training kept, in order.")
      .def(
          "save",
          [](ArrayModel& model, const std::string& base, const py::dict& schema) {
            // The dict is read before the interpreter's lock is released; the saving itself needs
            // only the C++ schema.
            const DataSchema s = SchemaOf(schema);
            py::gil_scoped_release unlocked;
            model.Save(base, s);
          },
          py::arg("base"), py::arg("schema"))
      .def(
          "load",
          [](ArrayModel& model, const std::string& base) {
            {
              // The inner block ends the release before DictOf creates Python objects.
              py::gil_scoped_release unlocked;
              model.Load(base);
            }
            const std::optional<DataSchema>& schema = model.LoadedSchema();
            return schema ? py::object(DictOf(*schema)) : py::object(py::none());
          },
          py::arg("base"), "Loads base.sav and base.schema; returns the schema as a dict, or None.")
      .def(
          "named_rules", [](const ArrayModel& model, const py::dict& schema) { return model.NamedRules(SchemaOf(schema)); },
          py::arg("schema"));
}
