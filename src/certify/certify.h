// Certificates of the SAT engine's answers: the witness extensions, and for
// every claim that no set of some kind exists a proof obligation (a CNF of
// the canonical encoder, cnf.h) with a DRAT proof of its unsatisfiability,
// written beside the answer so that tarvind-check or any DRAT checker can
// verify it. Works from the answer alone; each obligation is solved afresh
// with CaDiCaL's proof output on.
#pragma once

#include <optional>
#include <string>

#include "core/answer.h"
#include "certify/folder.h"
#include "core/task.h"
#include "model/AAF.h"
#include "model/aba.h"

namespace tarvind {

// Why --certify cannot serve the task on `engine`, said before solving:
// it serves EE, SE, DC and DS under AD, CO, PR, ST and GR on the SAT engine,
// and only in a build with CaDiCaL's proofs.
std::optional<std::string> certify_refusal(Engine engine, Semantics semantics);

// Writes the certificate of `answer`, printed as `answer_text` (bracketed,
// or the 2023 style when `iccma23`), into `folder` (opened before solving)
// and switches it into place. `query` is the argument of DC and DS. The
// failure's text when it could not be written, or when an obligation is
// satisfiable: then the answer is wrong.
std::optional<std::string> certify(const Task& task, bool iccma23, const AAF& aaf,
                                   const AttackRelation& ar, arg_t query, const Answer& answer,
                                   const std::string& answer_text, CertificateFolder& folder);

// The same for a flat ABA framework: sets of assumptions, the query an
// atom (derived or not), the answer in the ICCMA style.
std::optional<std::string> certify_aba(const Task& task, const ABAF& aba, atom_t query, const Answer& answer,
                                       const std::string& answer_text, CertificateFolder& folder);

}  // namespace tarvind
