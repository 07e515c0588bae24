// What a solver hands the driver: the answer as a value, with the
// statistics of the run as data. Only the driver prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/collector.h"

// Named counts in the order the solver recorded them; names are snake_case
// and mean the same in every engine.
struct Statistics {
  std::vector<std::pair<std::string, std::int64_t>> counts;
  std::string solver;  // the SAT library's signature, when one ran

  void add(std::string name, std::int64_t value) { counts.emplace_back(std::move(name), value); }
  std::optional<std::int64_t> get(std::string_view name) const {
    for (const auto& c : counts)
      if (c.first == name) return c.second;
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
