// One strategy per family of semantics on the SAT engine: how it wants the
// framework encoded and how it answers each task. Strategies keep no state;
// what they learn lives in the engine's EncodedRun. Chosen once per solver
// by sat_semantics().
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/answer.h"
#include "core/task.h"
#include "fixed/sat_engine.h"

namespace tarvind {

class SatSemantics {
 public:
  virtual ~SatSemantics() = default;
  // credulous_query: the instance answers DC queries only.
  virtual EncodingChoice encoding(bool credulous_query) const = 0;
  // The query's answer depends only on its ancestors (the arguments with a
  // path of attacks to it), so the engine may answer it on that part.
  virtual bool directional(bool /*sceptical*/, const SatConfig&) const { return false; }
  // A witness found on the ancestors' part is admissible in the framework,
  // and its least complete superset there shows the answer.
  virtual bool part_witness_carries_over() const { return false; }
  // A witness found on the ancestors' part is admissible in the framework,
  // and the preferred extension grown from it there shows the answer (an
  // extension meets the part in one of the part's preferred extensions).
  virtual bool part_witness_grows() const { return false; }
  // The query may hold as a unit clause on an instance of its own, dropped
  // after the answer: the solver simplifies under units, not under
  // assumptions (DC-CO NO on dense afgen frameworks: 1.5-2x faster).
  virtual bool query_as_unit(bool /*sceptical*/) const { return false; }
  // The query's instance stays in CaDiCaL's stable mode (besides the
  // instances of queries held as a unit).
  virtual bool stable_mode(bool /*sceptical*/) const { return false; }
  // The instance that looks for one extension keeps CaDiCaL's target phases
  // in every mode.
  virtual bool one_extension_on_target_phases() const { return false; }

  virtual std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const = 0;
  // Answers with `yes` and, when kept, the witness.
  virtual Answer credulous(SatEngine& e, arg_t arg) const = 0;
  virtual Answer sceptical(SatEngine& e, arg_t arg) const = 0;
  // Every argument's answer on one instance: by default one question per
  // argument still open, each witness deciding others (the members of a
  // credulous one, the arguments outside a sceptical one).
  virtual std::vector<char> accepted(SatEngine& e, bool sceptical) const;

 protected:
  // The same with `known(a)` giving an argument's answer without a
  // question (1 or 0), or -1.
  template <class Known>
  std::vector<char> accepted_open(SatEngine& e, bool sceptical, Known known) const;

  // The arguments in some model: each model names several (the credulous
  // answer of every semantics whose models are the admissible or stable
  // sets it asks about).
  static std::vector<char> credulous_all(SatEngine& e);
  static Answer answer(bool yes, std::optional<extension_t> witness = std::nullopt) {
    Answer a;
    a.yes = yes;
    a.witness = std::move(witness);
    return a;
  }
};

template <class Known>
std::vector<char> SatSemantics::accepted_open(SatEngine& e, bool sceptical_task, Known known) const {
  const int n = e.enc().arg_cnt();
  std::vector<char> yes(n, 0);
  // The arguments still open, in order: a witness costs its own size and
  // the list's, not the framework's.
  std::vector<arg_t> open;
  for (arg_t a = 0; a < n; ++a) {
    const int k = known(a);
    if (k < 0) open.push_back(a);
    else yes[a] = static_cast<char>(k);
  }
  std::vector<char>& member = e.mark();
  for (size_t i = 0; i < open.size(); ++i) {
    const arg_t a = open[i];
    const Answer r = sceptical_task ? sceptical(e, a) : credulous(e, a);
    yes[a] = r.yes;
    if (!r.witness) continue;
    const extension_t& w = *r.witness;
    for (arg_t b : w) member[b] = 1;
    size_t k = i + 1;
    for (size_t j = i + 1; j < open.size(); ++j) {
      const arg_t b = open[j];
      if (!sceptical_task && member[b]) yes[b] = 1;
      else if (!(sceptical_task && !member[b])) open[k++] = b;
    }
    open.resize(k);
    for (arg_t b : w) member[b] = 0;
  }
  return yes;
}

// The admissible encoding with the guard excluding known preferred
// extensions: preferred and ideal semantics.
EncodingChoice preferred_encoding();

std::unique_ptr<SatSemantics> complete_semantics();
std::unique_ptr<SatSemantics> preferred_semantics();
std::unique_ptr<SatSemantics> stable_semantics();
// Semi-stable (complete base) and stage (conflict-free base).
std::unique_ptr<SatSemantics> range_semantics(Base base);
std::unique_ptr<SatSemantics> ideal_semantics();
std::unique_ptr<SatSemantics> admissible_semantics();

// The strategy for `sem`; GR has none (the grounded solver answers it).
std::unique_ptr<SatSemantics> sat_semantics(Semantics sem);

}  // namespace tarvind
