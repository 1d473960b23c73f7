// The extension module sitcalc._sitcalc: ScriptNetwork for Python. The
// package (python/sitcalc/__init__.py) wraps what it returns into tables
// and result objects. Every computation runs with the GIL released, so
// that threads compute different networks at once.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/script_network.h"

namespace py = pybind11;
using sitcalc::script::Columns;
using sitcalc::script::ComputeReport;
using sitcalc::script::Message;
using sitcalc::script::ScriptError;
using sitcalc::script::ScriptNetwork;

namespace {

// The exception classes, made when the module is imported.
struct ErrorClasses {
  PyObject* base = nullptr;         // sitcalc.Error
  PyObject* data = nullptr;         // sitcalc.DataError (also ValueError)
  PyObject* cannot_read = nullptr;  // sitcalc.CannotReadError (also OSError)
  PyObject* argument = nullptr;     // sitcalc.ArgumentError (also ValueError)
  PyObject* cannot_write = nullptr; // sitcalc.CannotWriteError (also OSError)
};
ErrorClasses errors;

py::list MessageList(const std::vector<Message>& messages) {
  py::list out;
  for (const Message& m : messages) {
    py::dict d;
    d["severity"] = m.severity;
    d["text"] = m.text;
    d["stage"] = m.stage;
    d["code"] = m.code;
    d["element"] = m.element;
    d["shown"] = m.shown;
    out.append(std::move(d));
  }
  return out;
}

void Raise(const ScriptError& e) {
  PyObject* cls = errors.argument;
  switch (e.kind) {
    case ScriptError::Kind::kCannotRead: cls = errors.cannot_read; break;
    case ScriptError::Kind::kDataError: cls = errors.data; break;
    case ScriptError::Kind::kBadArgument: cls = errors.argument; break;
    case ScriptError::Kind::kCannotWrite: cls = errors.cannot_write; break;
  }
  py::object error = py::reinterpret_borrow<py::object>(cls)(e.what());
  error.attr("file") = e.file.empty() ? py::object(py::none()) : py::object(py::str(e.file));
  error.attr("line") = e.line > 0 ? py::object(py::int_(e.line)) : py::object(py::none());
  // As sitcalc.Message, as the package gives a computation's messages.
  py::object message = py::module_::import("sitcalc").attr("Message");
  py::list messages;
  for (const py::handle record : MessageList(e.messages)) messages.append(message(**record.cast<py::dict>()));
  error.attr("messages") = messages;
  PyErr_SetObject(cls, error.ptr());
}

// (name, kind, values) per column: text as a list of str, numbers as
// float64 arrays (NaN for an empty field), integers as int64 arrays.
py::list ColumnList(const Columns& table) {
  py::list out;
  for (const sitcalc::script::Column& c : table.columns()) {
    py::object values;
    switch (c.kind) {
      case sitcalc::CsvKind::kText: values = py::cast(c.text); break;
      case sitcalc::CsvKind::kInteger:
        values = py::array_t<long long>(static_cast<py::ssize_t>(c.integer.size()), c.integer.data());
        break;
      case sitcalc::CsvKind::kNumber:
        values = py::array_t<double>(static_cast<py::ssize_t>(c.number.size()), c.number.data());
        break;
    }
    const char* kind = c.kind == sitcalc::CsvKind::kText ? "text" : c.kind == sitcalc::CsvKind::kInteger ? "int" : "float";
    out.append(py::make_tuple(c.name, kind, values));
  }
  return out;
}

py::dict ReportDict(const ComputeReport& r) {
  py::dict d;
  d["outcome"] = std::string(sitcalc::OutcomeWord(r.outcome));
  d["stage"] = r.stage;
  d["iterations"] = r.iterations;
  d["worst_node"] = r.worst_node;
  d["worst_dp"] = r.worst_dp;
  d["worst_dq"] = r.worst_dq;
  d["messages"] = MessageList(r.messages);
  d["messages_left_out"] = r.messages_left_out;
  d["protocol"] = r.protocol;
  return d;
}

// Runs f on the network without the GIL.
template <class F>
auto Released(F&& f) {
  py::gil_scoped_release released;
  return f();
}

std::optional<std::string> Bytes(const py::object& text) {
  if (text.is_none()) return std::nullopt;
  if (py::isinstance<py::bytes>(text)) return std::string(text.cast<py::bytes>());
  return text.cast<std::string>();
}

PyObject* NewError(const char* name, PyObject* bases) {
  PyObject* cls = PyErr_NewException(name, bases, nullptr);
  if (cls == nullptr) throw py::error_already_set();
  return cls;
}

}  // namespace

PYBIND11_MODULE(_sitcalc, m) {
  m.doc() = "The sitcalc load-flow engine (the package sitcalc wraps it).";

  errors.base = NewError("sitcalc.Error", PyExc_Exception);
  errors.data = NewError("sitcalc.DataError", py::make_tuple(py::handle(errors.base), py::handle(PyExc_ValueError)).release().ptr());
  errors.cannot_read = NewError("sitcalc.CannotReadError", py::make_tuple(py::handle(errors.base), py::handle(PyExc_OSError)).release().ptr());
  errors.argument = NewError("sitcalc.ArgumentError", py::make_tuple(py::handle(errors.base), py::handle(PyExc_ValueError)).release().ptr());
  errors.cannot_write = NewError("sitcalc.CannotWriteError", py::make_tuple(py::handle(errors.base), py::handle(PyExc_OSError)).release().ptr());
  m.attr("CannotWriteError") = py::handle(errors.cannot_write);
  m.attr("Error") = py::handle(errors.base);
  m.attr("DataError") = py::handle(errors.data);
  m.attr("CannotReadError") = py::handle(errors.cannot_read);
  m.attr("ArgumentError") = py::handle(errors.argument);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ScriptError& e) {
      Raise(e);
    }
  });

  py::class_<ScriptNetwork>(m, "Network")
      .def("compute", [](ScriptNetwork& n) { return ReportDict(Released([&] { return n.Compute(); })); })
      .def_property_readonly("computed", [](ScriptNetwork& n) { return n.computed(); })
      .def("node_columns", [](ScriptNetwork& n) { return ColumnList(Released([&] { return n.Nodes(); })); })
      .def("branch_columns", [](ScriptNetwork& n) { return ColumnList(Released([&] { return n.Branches(); })); })
      .def("set_load", &ScriptNetwork::SetLoad, py::arg("node"), py::arg("p"), py::arg("q"),
           py::call_guard<py::gil_scoped_release>())
      .def("switch", &ScriptNetwork::Switch, py::arg("branch"), py::arg("state"),
           py::call_guard<py::gil_scoped_release>())
      .def("scale", &ScriptNetwork::Scale, py::arg("p"), py::arg("q"), py::arg("area"),
           py::call_guard<py::gil_scoped_release>())
      .def("scale_voltages", &ScriptNetwork::ScaleVoltages, py::arg("u"), py::arg("area"),
           py::call_guard<py::gil_scoped_release>())
      .def("change_log", &ScriptNetwork::ChangeLog, py::call_guard<py::gil_scoped_release>())
      .def("messages", [](ScriptNetwork& n) { return MessageList(Released([&] { return n.Messages(); })); })
      .def(
          "outage_columns",
          [](ScriptNetwork& n, std::optional<std::vector<std::string>> names, double lo, double hi, int jobs) {
            sitcalc::script::OutageRequest r{std::move(names), lo, hi, jobs};
            return ColumnList(Released([&] { return n.Outages(r); }));
          },
          py::arg("names"), py::arg("lo"), py::arg("hi"), py::arg("jobs"))
      .def(
          "profile",
          [](ScriptNetwork& n, const std::string& path, const py::object& text, int jobs) {
            const sitcalc::script::ProfileRequest r{path, Bytes(text), jobs};
            const sitcalc::script::ProfileTables p = Released([&] { return n.Profile(r); });
            return py::make_tuple(ColumnList(p.steps), ColumnList(p.nodes), ColumnList(p.branches));
          },
          py::arg("path"), py::arg("text"), py::arg("jobs"))
      .def("diagnose",
           [](ScriptNetwork& n) {
             const sitcalc::script::Diagnosis d = Released([&] { return n.Diagnose(); });
             return py::make_tuple(py::cast(d.lines), d.csv);
           })
      .def("to_matpower", &ScriptNetwork::ToMatpower, py::arg("name"), py::call_guard<py::gil_scoped_release>())
      .def("write_data", &ScriptNetwork::WriteData, py::arg("path"), py::call_guard<py::gil_scoped_release>())
      .def("save_variant", &ScriptNetwork::SaveVariant, py::arg("path"), py::call_guard<py::gil_scoped_release>())
      .def("to_dot", &ScriptNetwork::ToDot, py::call_guard<py::gil_scoped_release>())
      .def_property_readonly("name", &ScriptNetwork::Name)
      .def_property_readonly("node_count", &ScriptNetwork::NodeCount)
      .def_property_readonly("branch_count", &ScriptNetwork::BranchCount);

  m.def(
      "read",
      [](const std::string& path, const py::object& text, const std::string& types, const py::object& types_text) {
        sitcalc::script::ReadSources src{path, Bytes(text), types, Bytes(types_text)};
        return Released([&] { return ScriptNetwork::Read(src); });
      },
      py::arg("path"), py::arg("text"), py::arg("types"), py::arg("types_text"));
  m.def(
      "read_matpower",
      [](const std::string& path, const py::object& text) {
        std::optional<std::string> t = Bytes(text);
        return Released([&] { return ScriptNetwork::ReadMatpower(path, t); });
      },
      py::arg("path"), py::arg("text"));
}
