// The framework formats: one row each, with the -fo name and the file-name
// endings that imply it.
#pragma once

#include <optional>
#include <string>

namespace tarvind {

enum class Format { APX, TGF, I23, ABA };

struct FormatRow {
  Format format;
  const char* name;         // the -fo value, in any letter case
  const char* endings[2];   // file-name endings that imply it (exact case)
};

inline constexpr FormatRow FORMATS[] = {
    {Format::APX, "apx", {".apx", nullptr}},
    {Format::TGF, "tgf", {".tgf", nullptr}},
    {Format::I23, "i23", {".af", ".i23"}},
    {Format::ABA, "aba", {".aba", nullptr}},
};

// "[apx,tgf,i23,aba]", the --formats line without its line end.
std::string format_listing();
// The format a -fo value names, in any letter case.
std::optional<Format> format_named(const std::string& value);
// The format a file name's ending implies; a bare ending implies nothing.
std::optional<Format> format_of_name(const std::string& path);

}  // namespace tarvind
