// splitAnswer on arbitrary answers, typed into the file-name entry on the virtual machine. The
// items must be those the item rules give, read here from the answer plainly; an answer that
// does not fit must bring "?Redo from start" on the row below it and a new entry, whose
// answer then gives the items. Each item is at most 255 bytes and lies in the answer; none is
// left in the text storage once the caller's copies are gone.
//
// Input: the item count less one (bits 0-1) and a 40-column screen (bit 2), then the answer.
// Only codes that the entry takes as characters are typed; the editing keys, Enter and
// Ctrl+C are left out, and an answer over 255 characters is cut by the entry itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console_machine.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/pc_keys.h"

namespace tarvelin::fuzz {
namespace {

constexpr std::string_view kPrompt = "File:";
constexpr std::string_view kRedoFromStart = "?Redo from start";

// Codes with an action of their own in the entry, and 00h, which stands for an extended key.
constexpr std::array<std::uint8_t, 19> kNotTyped = {0x00, 0x02, 0x03, 0x05, 0x06, 0x08, 0x09,
                                                    0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x12, 0x1B,
                                                    0x1C, 0x1D, 0x1E, 0x1F, 0x7F};

bool typedAsCharacter(std::uint8_t code) {
  return std::find(kNotTyped.begin(), kNotTyped.end(), code) == kNotTyped.end();
}

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The items of `answer`, or nullopt when it does not give exactly `count` of them.
std::optional<std::vector<std::string>> expectItems(const std::string& answer, std::size_t count) {
  std::vector<std::string> items;
  std::size_t at = 0;
  const auto skipSeparators = [&] {
    while (at < answer.size() && isSeparator(answer[at])) ++at;
  };
  while (items.size() < count) {
    skipSeparators();
    if (at < answer.size() && answer[at] == '"') {
      const std::size_t close = answer.find('"', at + 1);
      const std::size_t end = close == std::string::npos ? answer.size() : close;
      items.push_back(answer.substr(at + 1, end - at - 1));
      at = close == std::string::npos ? answer.size() : close + 1;
    } else {
      const std::size_t comma = std::min(answer.find(',', at), answer.size());
      std::string item = answer.substr(at, comma - at);
      item.erase(item.find_last_not_of(' ') + 1);
      items.push_back(item);
      at = comma;
    }
    skipSeparators();
    if (items.size() == count) break;
    if (at == answer.size() || answer[at] != ',') return std::nullopt;
    ++at;
  }
  if (at != answer.size()) return std::nullopt;
  return items;
}

void splitTypedAnswer(std::uint8_t options, Bytes typed) {
  const std::size_t count = 1 + (options & 3);
  ConsoleMachine machine((options & 4) != 0 ? 1 : 3);
  const int width = machine.screen.width();

  std::string answer;
  for (std::uint8_t code : typed) {
    if (!typedAsCharacter(code)) continue;
    machine.vm.pressKey(platform::keyPairFor(code));
    if (answer.size() < kMaxAnswerLength) answer += static_cast<char>(code);
  }
  machine.vm.pressKey(platform::keyPairFor(0x0D));
  // The answer to the question asked again: 1,2,...
  std::string again;
  std::vector<std::string> againItems;
  for (std::size_t i = 1; i <= count; ++i) {
    if (i > 1) again += ',';
    again += std::to_string(i);
    againItems.push_back(std::to_string(i));
  }
  machine.vm.type(again + "\r");
  const std::size_t againKeys = again.size() + 1;

  machine.entry.promptForLine(kPrompt, kNoQuestionMark);
  machine.entry.splitAnswer(count);
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < count; ++i) {
    TextValue item;
    machine.entry.takeTextItem(item);
    FUZZ_CHECK(item.size() <= kMaxTextLength);
    taken.push_back(item.toString());
  }
  FUZZ_CHECK(machine.storage.liveTexts() == 0);

  const std::optional<std::vector<std::string>> expected = expectItems(answer, count);
  if (expected) {
    FUZZ_CHECK(taken == *expected);
    for (const std::string& item : taken) FUZZ_CHECK(answer.find(item) != std::string::npos);
    FUZZ_CHECK(machine.vm.keysLeft() == againKeys);
    return;
  }
  FUZZ_CHECK(taken == againItems);
  FUZZ_CHECK(machine.vm.keysLeft() == 0);
  // The bell code rings and takes no cell; every other character of the answer takes one, and
  // nothing of it scrolls on either width.
  const auto cells = static_cast<int>(kPrompt.size() + answer.size() -
                                      std::count(answer.begin(), answer.end(), 7));
  const int enterRow = cells / width + 1;
  FUZZ_CHECK(machine.vm.rowText(enterRow + 1) == kRedoFromStart);
  FUZZ_CHECK(machine.vm.rowText(enterRow + 2) == std::string(kPrompt) + again);
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvelin::fuzz::FuzzInput input(data, size);
  const std::uint8_t options = input.takeByte();
  tarvelin::fuzz::splitTypedAnswer(options, input.rest());
  return 0;
}
