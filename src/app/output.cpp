#include "app/output.h"

#include <iostream>

#include "app/cli.h"

void fail(const std::string& msg) { std::cerr << "Fail: " << printable(msg) << '\n'; }

void print_messages(Messages& messages, bool quiet_out, bool debug) {
  for (const Message& m : messages.list) {
    if (m.to_err || (quiet_out && debug))
      std::cerr << m.text;
    else if (!quiet_out)
      std::cout << m.text;
  }
  messages.clear();
}
