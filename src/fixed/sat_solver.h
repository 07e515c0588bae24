// The SAT engine behind the Solver interface: one incremental IPASIR instance
// per encoding (one alive at a time), kept while the calls ask for that
// encoding and answered by assumptions and added clauses. A DC-CO or DC-PR
// query gets an instance of its own with the query as a unit clause, dropped
// after the answer; a query on a directional semantics may be answered on its
// ancestors alone. The semantics' strategy (sat_semantics.h) chooses the
// encoding and answers the tasks on the engine's state (sat_engine.h).
#pragma once

#include <memory>
#include <vector>

#include "core/solver.h"
#include "core/task.h"
#include "fixed/sat_engine.h"
#include "fixed/sat_semantics.h"

namespace tarvind {

class SatSolver : public Solver {
 public:
  // Every semantics but GR, which the grounded solver answers (the
  // constructor throws std::invalid_argument for it).
  using Semantics = tarvind::Semantics;
  using Config = SatConfig;

  explicit SatSolver(Semantics semantics) : SatSolver(semantics, Config()) {}
  SatSolver(Semantics semantics, Config config)
      : strategy(sat_semantics(semantics)), engine(config) {}

  // A call encodes `ar` unless the instance holds the encoding it needs;
  // later calls on the same relation and encoding reuse what it learned.
  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;
  // Every argument on one instance (-a '*'), with the set-at-a-time loops
  // where the semantics has one (the strategy's accepted()).
  AllAnswers accepted(const AttackRelation& ar, bool sceptical) override;

 private:
  // Builds the query's ancestors into `part` when the strategy allows it
  // and that part is smaller than the framework.
  bool restrict_to_ancestors(const AttackRelation& ar, arg_t arg, bool sceptical_task);

  const std::unique_ptr<SatSemantics> strategy;
  SatEngine engine;
  struct Part {
    std::unique_ptr<AttackRelation> ar;
    std::vector<arg_t> global;  // framework id of each part id
  };
  std::unique_ptr<Part> part;
};

}  // namespace tarvind
