// Complete and stable semantics: one call per query; enumeration adds a
// clause excluding each extension found (under an activation literal,
// dropped afterwards). DC-CO asks the admissible encoding, which answers
// much faster on hard frameworks, and closes the set it finds: an argument
// in a complete extension is in an admissible set, and that set's closure
// is the witness. Sceptical complete is grounded membership.
#include "fixed/sat_semantics.h"

namespace tarvind {

namespace {

class Complete : public SatSemantics {
 public:
  EncodingChoice encoding(bool credulous_query) const override {
    EncodingChoice c;
    c.base = credulous_query ? Base::ADMISSIBLE : Base::COMPLETE;
    return c;
  }
  bool directional(bool sceptical, const SatConfig&) const override { return !sceptical; }
  bool part_witness_carries_over() const override { return true; }
  bool query_as_unit(bool sceptical) const override { return !sceptical; }

  std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const override {
    return steps::enumerate(e, max_cnt, {}, false);
  }

  Answer credulous(SatEngine& e, arg_t arg) const override {
    // A stable extension holding the argument is complete.
    extension_t w;
    const SatEngine::Found found = e.ask_in(arg, w);
    if (found == SatEngine::Found::NONE) return answer(false);
    if (found == SatEngine::Found::SOLVER && e.run.choice.base == Base::ADMISSIBLE)
      w = e.closure(w);
    return answer(true, std::move(w));
  }

  std::vector<char> accepted(SatEngine& e, bool sceptical) const override {
    if (!sceptical) return credulous_all(e);
    std::vector<char> yes(e.enc().arg_cnt(), 0);
    for (int a = 0; a < e.enc().arg_cnt(); ++a) yes[a] = e.enc().grounded()[a] == labels::IN;
    return yes;
  }

  // The grounded extension is the counterexample.
  Answer sceptical(SatEngine& e, arg_t arg) const override {
    const labelling_t& gr = e.enc().grounded();
    if (gr[arg] == labels::IN) return answer(true);
    extension_t w;
    for (int a = 0; a < e.enc().arg_cnt(); ++a)
      if (gr[a] == labels::IN) w.push_back(a);
    return answer(false, std::move(w));
  }
};

class Stable : public SatSemantics {
 public:
  EncodingChoice encoding(bool) const override {
    EncodingChoice c;
    c.base = Base::STABLE;
    return c;
  }
  // SE-ST on the shared frameworks: B-3-stb_767_429 2,955 conflicts instead
  // of 8,349, A-2-stb_428_430 6,081 instead of 7,014, about the same on the
  // others (DC and DS lose as often as they win, so they keep the default).
  bool one_extension_on_target_phases() const override { return true; }

  std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const override {
    if (max_cnt == 1) {
      extension_t ext;
      if (e.race({}, {}, ext) == SatEngine::Found::NONE) return {};
      return {ext};
    }
    return steps::enumerate(e, max_cnt, {}, true);
  }

  Answer credulous(SatEngine& e, arg_t arg) const override {
    extension_t w;
    if (e.race({e.enc().in(arg)}, {{arg}, {}, {}}, w, SatEngine::WALK_TICKS_DC) ==
        SatEngine::Found::NONE)
      return answer(false);
    return answer(true, std::move(w));
  }

  std::vector<char> accepted(SatEngine& e, bool sceptical) const override {
    if (!sceptical) return credulous_all(e);
    std::vector<char> refuted(e.enc().arg_cnt(), 0);
    steps::sceptical_set(e, {}, refuted);
    for (char& r : refuted) r = !r;
    return refuted;
  }

  // A stable extension without the argument.
  Answer sceptical(SatEngine& e, arg_t arg) const override {
    extension_t w;
    if (e.race({-e.enc().in(arg)}, {{}, {arg}, {}}, w) == SatEngine::Found::NONE)
      return answer(true);
    return answer(false, std::move(w));
  }
};

}  // namespace

std::unique_ptr<SatSemantics> complete_semantics() { return std::make_unique<Complete>(); }
std::unique_ptr<SatSemantics> stable_semantics() { return std::make_unique<Stable>(); }

}  // namespace tarvind
