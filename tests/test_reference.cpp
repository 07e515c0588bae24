// Enumeration through the binary against reference answers shipped with
// well-known example frameworks (both formats, every semantics).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tool.h"

namespace {

using ExtSet = std::set<std::set<std::string>>;

// "[[a,b],[c]]" -> {{a,b},{c}}; names hold no brackets or commas here.
ExtSet parse_answer(const std::string& text) {
  ExtSet exts;
  std::set<std::string> cur;
  std::string name;
  int depth = 0;
  for (char c : text) {
    if (c == '[') {
      if (++depth == 2) cur.clear();
    } else if (c == ']') {
      // The empty set counts as an extension: [[]] gives one empty set, while [] never reaches
      // depth 2 and gives none.
      if (depth == 2) {
        if (!name.empty()) cur.insert(name);
        name.clear();
        exts.insert(cur);
      }
      --depth;
    } else if (c == ',') {
      if (depth == 2 && !name.empty()) cur.insert(name);
      name.clear();
    } else if (c != '\n' && c != '\r' && c != ' ') {
      name += c;
    }
  }
  return exts;
}


}  // namespace

TEST(Reference, ProboExamplesAllSemantics) {
  const std::string dir = std::string(TARVIND_FIXTURES) + "/reference/";
  for (const char* ex : {"probo-ex1", "probo-ex2", "probo-ex3"}) {
    for (const char* sem : {"CO", "PR", "ST", "GR"}) {
      const ExtSet expected = parse_answer(tool::slurp(dir + ex + ".EE-" + sem));
      // An empty reference would match an answer that lists no extensions, so it is ruled out
      // before any run is compared with it.
      ASSERT_FALSE(expected.empty());
      for (const char* fmt : {".apx", ".tgf"}) {
        SCOPED_TRACE(std::string(ex) + fmt + " " + sem);
        const auto r = tool::run({"-p", std::string("EE-") + sem, "-f", dir + ex + fmt});
        const std::string answer = tool::last_line(r.out);
        // Comparing sets ignores order and hides repeats, so the opening brackets are counted as
        // well. Without the outer one they give the number of listed extensions: [[a,b],[c]] has 3
        // brackets, so 2 extensions.
        EXPECT_EQ(parse_answer(answer), expected) << answer;
        // No extension is listed twice.
        EXPECT_EQ(std::count(answer.begin(), answer.end(), '[') - 1,
                  static_cast<long>(expected.size()));
      }
    }
  }
}
