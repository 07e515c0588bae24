// What the faces share: the semantics' engine codes and reading a framework
// by io's format table.
#pragma once

#include <string>

#include "core/task.h"
#include "model/AAF.h"
#include "tarvind/tarvind.hpp"

namespace tarvind {

// Error for a value no Sem has.
Semantics engine_semantics(Sem sem);

std::string in_quotes(const std::string& text);

// A framework from text in a given format (not AUTO), or from a file (AUTO:
// by its name's ending); a file's failures name it.
AAF read_framework_text(const std::string& text, FileFormat format);
AAF read_framework_file(const std::string& path, FileFormat format);

}  // namespace tarvind
