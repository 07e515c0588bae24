// --dot through the binary: the framework as read, with the answer's
// extension and the grounded extension marked, and names escaped for dot.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dot.h"
#include "tool.h"

using namespace tarvind;

namespace {

struct Dot {
  std::vector<std::string> labels;        // node labels by node number, unescaped
  std::set<std::string> filled, doubled;  // labels of marked nodes
  std::vector<std::pair<std::string, std::string>> edges;  // by label
};

std::string unquote(const std::string& q) {
  std::string s;
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    if (q[i] == '\\') ++i;
    s += q[i];
  }
  return s;
}

// Takes `word` off the front of `s`.
bool eat(std::string& s, const std::string& word) {
  if (s.compare(0, word.size(), word) != 0) return false;
  s.erase(0, word.size());
  return true;
}

// Takes a node number "n<digits>" off the front of `s`.
bool eat_node(std::string& s, unsigned long& id) {
  size_t i = 1;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (s.empty() || s[0] != 'n' || i == 1) return false;
  id = std::stoul(s.substr(1, i - 1));
  s.erase(0, i);
  return true;
}

// Takes a quoted string with backslash escapes off the front of `s`.
bool eat_quoted(std::string& s, std::string& quoted) {
  if (s.empty() || s[0] != '"') return false;
  size_t i = 1;
  while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
  if (i >= s.size()) return false;
  quoted = s.substr(0, i + 1);
  s.erase(0, i + 1);
  return true;
}

// Reads back the shape to_dot writes, failing the test on any other line.
Dot parse(const std::string& text) {
  Dot d;
  std::stringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "digraph AF {");
  bool closed = false;
  while (std::getline(in, line)) {
    std::string rest = line, edge = line, quoted;
    unsigned long from = 0, to = 0;
    if (line == "}") {
      closed = true;
    } else if (eat(rest, "  ") && eat_node(rest, from) && eat(rest, " [label=") &&
               eat_quoted(rest, quoted)) {
      EXPECT_EQ(from, d.labels.size());
      const std::string label = unquote(quoted);
      d.labels.push_back(label);
      if (eat(rest, ", style=filled, fillcolor=\"#9be29b\"")) d.filled.insert(label);
      if (eat(rest, ", peripheries=2")) d.doubled.insert(label);
      EXPECT_EQ(rest, "];") << line;
    } else if (eat(edge, "  ") && eat_node(edge, from) && eat(edge, " -> ") &&
               eat_node(edge, to) && edge == ";") {
      d.edges.emplace_back(d.labels.at(from), d.labels.at(to));
    } else {
      EXPECT_TRUE(line.rfind("  //", 0) == 0 || line.rfind("  node ", 0) == 0) << line;
    }
  }
  EXPECT_TRUE(closed);
  return d;
}

// Labels of a printed extension "[a,b]".
std::set<std::string> members(const std::string& answer) {
  std::set<std::string> s;
  std::string inner = answer.substr(1, answer.size() - 2), item;
  std::stringstream in(inner);
  while (std::getline(in, item, ',')) s.insert(item);
  return s;
}

// a -> b -> c with a repeated attack; the third name needs escaping.
const char* const CHAIN = "arg(a).\narg(b).\narg(c\"\\N).\natt(a,b).\natt(b,c\"\\N).\natt(b,c\"\\N).\n";
// x and y attack each other, y attacks z: two stable extensions, empty grounded.
const char* const CYCLE = "arg(x).\narg(y).\narg(z).\natt(x,y).\natt(y,x).\natt(y,z).\n";

TEST(Dot, ChainAsReadWithGroundedMarked) {
  const std::string f = tool::write_file("dot_chain.apx", CHAIN);
  const std::string c = "c\"\\N";
  for (const std::string task : {"SE-GR", "SE-PR", "EE-PR"}) {
    SCOPED_TRACE(task);
    const auto r = tool::run({"-p", task, "-f", f, "--dot"});
    EXPECT_EQ(tool::without_timings(r.err), "");
    const Dot d = parse(r.out);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"a", "b", c}));
    using E = std::pair<std::string, std::string>;
    EXPECT_EQ(d.edges, (std::vector<E>{{"a", "b"}, {"b", c}, {"b", c}}));
    EXPECT_EQ(d.doubled, (std::set<std::string>{"a", c}));
    // EE has no single extension to show.
    const std::set<std::string> filled =
        task == "EE-PR" ? std::set<std::string>{} : std::set<std::string>{"a", c};
    EXPECT_EQ(d.filled, filled);
  }
}

TEST(Dot, SameExtensionAsTheAnswerAnywhereOnTheLine) {
  const std::string f = tool::write_file("dot_cycle.apx", CYCLE);
  for (const std::string heur : {"outdeg", "* -1 outdeg"}) {  // [y], then [x,z]
    SCOPED_TRACE(heur);
    const auto plain = tool::run({"-p", "SE-ST", "-f", f, "-H", heur});
    const std::set<std::string> answer = members(tool::last_line(plain.out));
    // The flag between an option and its value must not break the pair.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dot", "-p", "SE-ST", "-f", f, "-H", heur},
          std::vector<std::string>{"-p", "SE-ST", "-f", f, "-H", heur, "--dot"},
          std::vector<std::string>{"-p", "SE-ST", "--dot", "-f", f, "-H", heur}}) {
      const auto r = tool::run(args);
      EXPECT_EQ(tool::without_timings(r.err), "");
      EXPECT_EQ(r.out.find("heuristic order"), std::string::npos);
      const Dot d = parse(r.out);
      EXPECT_EQ(d.filled, answer);
      EXPECT_TRUE(d.doubled.empty());
    }
  }
}

TEST(Dot, AcceptanceShowsOnlyAWitnessOfTheAnswer) {
  const std::string f = tool::write_file("dot_cycle_dc.apx", CYCLE);
  const auto r = tool::run({"-p", "DC-PR", "-f", f, "-a", "z", "--dot"});
  EXPECT_EQ(tool::without_timings(r.err), "");
  const Dot d = parse(r.out);
  EXPECT_EQ(d.labels.size(), 3u);
  // z is credulously accepted ({x, z}); a witness, when kept, contains it.
  if (!d.filled.empty()) {
    EXPECT_EQ(d.filled, (std::set<std::string>{"x", "z"}));
  }
  const auto bad = tool::run({"-p", "DC-PR", "-f", f, "-a", "nope", "--dot"});
  EXPECT_EQ(tool::without_timings(bad.err), "Fail: Argument \"nope\" not found\n");
  EXPECT_EQ(bad.out, "");
}

// Graphviz itself reads the output and shows every name as read.
TEST(Dot, GraphvizDrawsTheNamesAsRead) {
  ASSERT_EQ(std::system("command -v dot >/dev/null"), 0) << "Graphviz (dot) is needed";
  const std::string f = tool::write_file("dot_names.apx", CHAIN);
  const auto r = tool::run({"-p", "SE-PR", "--dot", "-f", f});
  const std::string gv = tool::write_file("dot_names.gv", r.out);
  const std::string svg = tool::scratch_dir() + "/dot_names.svg";
  ASSERT_EQ(std::system(("dot -Tsvg '" + gv + "' -o '" + svg + "' 2>/dev/null").c_str()), 0);
  const std::string text = tool::slurp(svg);
  for (const std::string name : {">a<", ">b<", ">c&quot;\\N<"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(Dot, QuoteEscapesQuotesAndBackslashes) {
  EXPECT_EQ(dot_quote("plain"), "\"plain\"");
  EXPECT_EQ(dot_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(dot_quote(""), "\"\"");
}

}  // namespace
