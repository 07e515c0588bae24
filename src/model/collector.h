// Label values, trail marks and the collectors that receive the labellings a
// search finds.
#pragma once

#include <vector>

namespace tarvind {

using label_t = unsigned char;
using labelling_t = std::vector<label_t>;

namespace labels {
constexpr label_t BLANK = 1;  // not yet labelled by the search
constexpr label_t IN = 2;
constexpr label_t UNDEC = 4;  // grounded computation only
constexpr label_t OUT = 8;
}  // namespace labels

namespace indices {
constexpr int STOP = -2;       // base labelling: never undone
constexpr int BACKTRACK = -1;  // forced by propagation
}  // namespace indices

using extension_t = std::vector<int>;  // ascending identifiers

class ExtensionCollector {
 public:
  virtual ~ExtensionCollector() = default;
  // The search passes its live labelling; copy what you keep.
  virtual void report_ext_labelling(const labelling_t& labels) = 0;
  virtual void report_ext_labelling(const labelling_t& labels, const extension_t& ext);
  void stop() { stopped = true; }
  bool is_stopped() const { return stopped; }

 private:
  bool stopped = false;
};

// The IN set of a labelling, ascending.
extension_t extension_of(const labelling_t& labels);

class ExtensionEnumerator : public ExtensionCollector {
 public:
  explicit ExtensionEnumerator(int limit) : max_cnt(limit) {}
  void report_ext_labelling(const labelling_t& labels) override;
  void report_ext_labelling(const labelling_t& labels, const extension_t& ext) override;

  const int max_cnt;  // 0: no limit; negative never stops
  std::vector<extension_t> exts;

 private:
  void check_limit();
};

class ArgumentJustifier : public ExtensionCollector {
 public:
  ArgumentJustifier(int queried, bool is_sceptical)
      : sceptical(is_sceptical), arg(queried), justified(is_sceptical) {}
  using ExtensionCollector::report_ext_labelling;
  void report_ext_labelling(const labelling_t& labels) override;
  bool is_justified() const { return justified; }
  // The extension that decided the answer (credulous YES: one containing
  // arg; sceptical NO: one without it); unset for the other answers.
  bool has_deciding() const { return decided; }
  const extension_t& deciding_extension() const { return deciding; }

  const bool sceptical;
  const int arg;

 private:
  bool justified;
  bool decided = false;
  extension_t deciding;
};

}  // namespace tarvind
