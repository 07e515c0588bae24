// A long call of the library (reading, encoding, solving) made without the
// interpreter's lock, so that other Python threads run meanwhile, and
// stoppable: Ctrl-C (polled with the lock from the main thread) raises
// KeyboardInterrupt, and a timeout raises TimeoutError. Both unwind the
// library's call with tarvind::Interrupted; the object stays usable.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/stop.h"

namespace long_call {

namespace py = pybind11;

// Seconds or None, as the long calls take them.
using Timeout = std::optional<double>;

// The interval of the signal poll: a Ctrl-C shows within it (plus the time
// another Python thread holds the lock); each poll takes the lock once.
constexpr std::chrono::milliseconds kPollEvery{25};

inline bool in_main_thread() {
  // Signal handlers run in the main thread only; elsewhere the poll would
  // take the lock for nothing. Asked once: it costs a microsecond a call.
  static const unsigned long main_thread =
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  return PyThread_get_thread_ident() == main_thread;
}

// Runs f() (which must not touch Python objects) without the lock, and
// returns its result.
template <class F>
auto run(const Timeout& timeout, F&& f) -> decltype(f()) {
  tarvind::StopScope scope;
  if (timeout) {
    if (std::isnan(*timeout) || *timeout < 0)
      throw py::value_error("timeout must be a number of seconds >= 0, or None");
    scope.set_timeout(*timeout);
  }
  if (in_main_thread())
    scope.set_poll(
        [] {
          py::gil_scoped_acquire gil;
          return PyErr_CheckSignals() != 0;  // the handler's exception is pending then
        },
        kPollEvery);
  auto call = [&] {
    py::gil_scoped_release unlocked;
    return f();
  };
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      call();
      if (PyErr_Occurred()) throw py::error_already_set();
    } else {
      auto result = call();
      // A signal seen by a poll after the last stop point: raise it now.
      if (PyErr_Occurred()) throw py::error_already_set();
      return result;
    }
  } catch (const tarvind::Interrupted& stopped) {
    if (PyErr_Occurred()) throw py::error_already_set();
    if (stopped.why() == tarvind::Interrupted::DEADLINE) {
      char text[64];
      std::snprintf(text, sizeof text, "no answer within %g s", timeout ? *timeout : 0.0);
      PyErr_SetString(PyExc_TimeoutError, text);
      throw py::error_already_set();
    }
    throw;
  }
}

}  // namespace long_call
