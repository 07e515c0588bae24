// What a unit below the driver has to say (statistics, warnings, failures),
// kept in the order it was said; only the driver prints it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarvind {

struct Message {
  bool to_err;       // standard error, else standard output
  std::string text;  // written as is: line ends are part of the text
};

class Messages {
 public:
  void out(std::string text) { list.push_back(Message{false, std::move(text)}); }
  void err(std::string text) { list.push_back(Message{true, std::move(text)}); }
  void append(const Messages& other) { list.insert(list.end(), other.list.begin(), other.list.end()); }
  bool empty() const { return list.empty(); }
  void clear() { list.clear(); }

  std::vector<Message> list;
};

}  // namespace tarvind
