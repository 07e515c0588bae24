// Checks a certificate written by `tarvind --certify` against the
// framework: the answer is read from DIR/answer, the obligations that
// answer needs are decided here, each obligation's CNF is rebuilt and
// compared with DIR/NAME.cnf and its proof DIR/NAME.drat is checked; the
// witnesses are checked against the semantics' definitions.
#pragma once

#include <string>

#include "core/task.h"
#include "model/AAF.h"
#include "model/aba.h"

namespace tarvind {

struct CheckRequest {
  Task task;
  bool iccma23 = false;  // the answer is in the 2023 style
  int query = -1;        // the argument of DC and DS
  std::string dir;
};

struct CheckResult {
  enum class Kind { VERIFIED, REJECTED, UNREADABLE };
  Kind kind = Kind::VERIFIED;
  std::string message;  // what failed first
};

CheckResult check_certificate(const AAF& aaf, const AttackRelation& ar, const CheckRequest& req);
// The same for a flat ABA framework (the ICCMA answer style, the query an
// atom by its index).
CheckResult check_aba_certificate(const ABAF& aba, const CheckRequest& req);

// The arguments' names by id; the one place the checker reads them.
std::vector<std::string> argument_names(const AAF& aaf);

}  // namespace tarvind
