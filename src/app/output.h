// The driver's two channels: answers on standard output, failures and
// diagnostics on standard error.
#pragma once

#include <memory>
#include <streambuf>
#include <string>

#include "model/messages.h"

namespace tarvind {

// "Fail: " and the message on standard error. stderr is unit-buffered and
// tied to stdout, so stdout is flushed before every failure line and the two
// streams interleave in step order. Control bytes from the input never reach
// the terminal.
void fail(const std::string& msg);

// Writes what a unit below had to say, in its order, and forgets it. With
// `quiet_out`, stdout holds the answer alone: lines meant for it go to stderr
// when `debug`, else nowhere.
void print_messages(Messages& messages, bool quiet_out = false, bool debug = false);

// Standard output belongs to the answer. While it lives, descriptor 1 points
// at standard error (or nowhere when that is closed), so that what a linked
// library writes to descriptor 1 cannot mix into the answer, and std::cout
// writes to a duplicate of the original standard output.
class AnswerChannel {
 public:
  AnswerChannel();
  ~AnswerChannel();
  AnswerChannel(const AnswerChannel&) = delete;
  AnswerChannel& operator=(const AnswerChannel&) = delete;

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer;
  std::streambuf* previous;
};

}  // namespace tarvind
