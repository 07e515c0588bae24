// Admissible semantics. Enumeration runs on the admissible encoding without
// the grounded constants (a grounded IN argument need not be in an
// admissible set). An argument is in an admissible set iff it is in a
// complete one, so DC is answered as DC-CO (its witness, a complete
// extension, is admissible). The empty set is admissible: DS is NO for every
// argument, shown by the empty set, and SE gives it.
#include "fixed/sat_semantics.h"

namespace tarvind {

namespace {

class Admissible : public SatSemantics {
 public:
  Admissible() : complete(complete_semantics()) {}

  EncodingChoice encoding(bool credulous_query) const override {
    if (credulous_query) return complete->encoding(true);
    EncodingChoice c;
    c.base = Base::ADMISSIBLE;
    c.fix_grounded = false;
    return c;
  }
  bool directional(bool sceptical, const SatConfig& cfg) const override {
    return complete->directional(sceptical, cfg);
  }
  bool part_witness_carries_over() const override { return true; }

  std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const override {
    if (max_cnt == 1) return {extension_t()};
    return steps::enumerate(e, max_cnt, {}, false);
  }
  Answer credulous(SatEngine& e, arg_t arg) const override { return complete->credulous(e, arg); }
  Answer sceptical(SatEngine&, arg_t) const override { return answer(false, extension_t()); }
  std::vector<char> accepted(SatEngine& e, bool sceptical) const override {
    return sceptical ? SatSemantics::accepted(e, true) : credulous_all(e);
  }

 private:
  const std::unique_ptr<SatSemantics> complete;
};

}  // namespace

std::unique_ptr<SatSemantics> admissible_semantics() { return std::make_unique<Admissible>(); }

}  // namespace tarvind
