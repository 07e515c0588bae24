// What a solver hands the driver: the answer as a value, with the
// statistics of the run as data. Only the driver prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/collector.h"

namespace tarvind {

// One named count; names are snake_case and mean the same in every engine.
struct Count {
  std::string name;
  std::int64_t value;
  // Also one of the lines the search has always printed on standard output
  // (scripts read them); the others are for -d alone.
  bool listed;
};

// Counts in the order the solver recorded them.
struct Statistics {
  std::vector<Count> counts;
  std::string solver;  // the SAT library's signature, when one ran

  void add(std::string name, std::int64_t value, bool listed = false) {
    counts.push_back(Count{std::move(name), value, listed});
  }
  std::optional<std::int64_t> get(std::string_view name) const {
    for (const Count& c : counts)
      if (c.name == name) return c.value;
    return std::nullopt;
  }
};

struct Answer {
  // EE and SE: the extensions in the order found (SE: at most one).
  std::vector<extension_t> extensions;
  // DC and DS.
  bool yes = false;
  // The extension that shows a DC YES or a DS NO, when the solver kept one.
  std::optional<extension_t> witness;
  Statistics stats;
};

// DC or DS of every argument at once: 1 for each accepted one.
struct AllAnswers {
  std::vector<char> yes;
  Statistics stats;
};

}  // namespace tarvind
