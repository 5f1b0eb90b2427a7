// Fuzzes the command-line tokenizer and the command words. Whatever a line
// holds, it is refused or split into commands; the words of those commands,
// quoted again, split back into the same commands; and every command parses
// to a request, a word of the front end or an error, never more than one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/cli/command_line.h"
#include "shell/cli/command_tokenizer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckLine(std::string_view line) {
  using namespace velk::cli;
  const TokenizedLine tokens = TokenizeLine(line);
  if (!tokens.error.empty()) {
    if (!tokens.commands.empty()) velk::fuzz::Fail("command line: a refused line gave commands");
    return;
  }
  std::string requoted;
  for (const CommandWords& words : tokens.commands) {
    if (words.empty()) velk::fuzz::Fail("command line: an empty command");
    for (const std::string& word : words) requoted += QuoteWord(word) + " ";
    requoted += ";";
    const ParsedCommand parsed = ParseCommandWords(words);
    const int kinds = (parsed.error.empty() ? 0 : 1) + (parsed.request ? 1 : 0) + (parsed.local ? 1 : 0);
    if (kinds != 1) velk::fuzz::Fail("command line: a command is not exactly one of request, local, error");
  }
  const TokenizedLine again = TokenizeLine(requoted);
  if (!again.error.empty() || again.commands != tokens.commands) {
    velk::fuzz::Fail("command line: the quoted words do not split back the same");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // As the runner reads its input: line by line.
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\n', start)) != std::string_view::npos; start = end + 1) {
    CheckLine(input.substr(start, end - start));
  }
  CheckLine(input.substr(start));
  return 0;
}
