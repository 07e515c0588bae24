/*
 * Turns reported labellings into stored extensions or a yes/no answer. Stopping only raises a
 * flag; the enumerator still stores whatever is reported afterwards, while the justifier ignores
 * it.
 */
#include "model/collector.h"

#include <cstddef>

namespace tarvind {

void ExtensionCollector::report_ext_labelling(const labelling_t& labels, const extension_t&) {
  report_ext_labelling(labels);
}

extension_t extension_of(const labelling_t& labels) {
  extension_t ext;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == labels::IN) ext.push_back(static_cast<int>(i));
  return ext;
}

void ExtensionEnumerator::check_limit() {
  // A negative limit widens to a huge unsigned count and never stops.
  if (max_cnt != 0 && exts.size() >= static_cast<std::size_t>(static_cast<long long>(max_cnt))) stop();
}

void ExtensionEnumerator::report_ext_labelling(const labelling_t& labels) {
  exts.push_back(extension_of(labels));
  check_limit();
}

void ExtensionEnumerator::report_ext_labelling(const labelling_t&, const extension_t& ext) {
  exts.push_back(ext);
  check_limit();
}

// One labelling can settle only one answer: IN proves credulous yes, not IN refutes sceptical
// acceptance. Otherwise the constructor's initial answer stands, so with no reports sceptical
// stays true and credulous false.
void ArgumentJustifier::report_ext_labelling(const labelling_t& labels) {
  if (is_stopped()) return;
  const bool in = labels[arg] == labels::IN;
  if (sceptical) {
    if (in) return;
    justified = false;
  } else {
    if (!in) return;
    justified = true;
  }
  deciding = extension_of(labels);
  decided = true;
  stop();
}

}  // namespace tarvind
