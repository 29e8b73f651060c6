// readLine over arbitrary file bytes, read the way the listing reads them: the end-of-file test,
// then the selection and the line read, until the end. Each delivered line is matched against
// the file: no line over 255 bytes, and every byte but a line-ending CR, the LF right after it,
// 00h and whatever follows 1Ah delivered exactly once, in order. A line ends early only at a
// CR that does not directly follow an LF of the line, or at the end of the data.
//
// Input: an option byte, then the file. Option bit 7 arms one critical disk error at record
// read number (bits 0-3) + 1 with the DOS error of bits 4-5; the bytes of the line being read
// when it strikes are lost, and reading goes on from the record that failed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_machine.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/control_codes.h"

namespace tarvelin::fuzz {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

// The bytes the channel can deliver: the file up to its first 1Ah, or the whole file with the
// zero bytes that fill its last record.
std::vector<std::uint8_t> dataOf(Bytes file) {
  std::vector<std::uint8_t> data;
  for (std::uint8_t byte : file) {
    if (byte == platform::control::kEndOfFile) return data;
    data.push_back(byte);
  }
  data.resize((data.size() + kRecordSize - 1) / kRecordSize * kRecordSize, 0);
  return data;
}

ErrorCode criticalErrorCode(std::uint8_t dosError) {
  return dosError == 0 ? 70 : dosError == 2 ? 71 : 72;
}

// Walks the data along the delivered lines.
class LineMatcher {
 public:
  explicit LineMatcher(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

  void matchLine(Bytes line) {
    FUZZ_CHECK(line.size() <= kMaxTextLength);
    for (std::uint8_t byte : line) {
      skipZeros();
      FUZZ_CHECK(pos_ < data_.size());
      FUZZ_CHECK(data_[pos_] == byte);
      // A CR is kept in a line only right after an LF.
      if (byte == kCarriageReturn) FUZZ_CHECK(pos_ > 0 && data_[pos_ - 1] == kLineFeed);
      ++pos_;
    }
    // A full line leaves the rest, its line end included, to the next read.
    if (line.size() == kMaxTextLength) return;
    skipZeros();
    if (pos_ == data_.size()) return;
    FUZZ_CHECK(data_[pos_] == kCarriageReturn);
    if (!line.empty()) FUZZ_CHECK(data_[pos_ - 1] != kLineFeed);
    ++pos_;
    if (pos_ < data_.size() && data_[pos_] == kLineFeed) ++pos_;
  }

  // A critical error abandoned a read: what had been consumed is gone, and reading resumes
  // at the start of the record that failed; nothing can be delivered twice.
  void resumeAtRecord(std::size_t record, bool duringEndTest) {
    const std::size_t resume = record * kRecordSize;
    FUZZ_CHECK(resume >= pos_);
    // The end test reads a record only once the one before is used up.
    if (duringEndTest) FUZZ_CHECK(resume == pos_);
    pos_ = resume;
  }

  std::size_t position() const { return pos_; }
  std::size_t size() const { return data_.size(); }

 private:
  void skipZeros() {
    while (pos_ < data_.size() && data_[pos_] == 0) ++pos_;
  }

  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

void readWholeFile(std::uint8_t options, Bytes file) {
  devtest::DeviceMachine machine;
  DeviceTable& devices = machine.devices;
  ChannelReader& channels = machine.channels;
  devices.initDevices();
  machine.vm.addFile("LIST.BAS", std::string(file.begin(), file.end()));

  const bool failing = (options & 0x80) != 0;
  const std::size_t failingRead = (options & 0x0F) + 1;
  const auto dosError = static_cast<std::uint8_t>(options >> 4 & 3);
  if (failing) {
    machine.vm.deliverAt(platform::Call::ReadRecord, failingRead, platform::Event::CriticalError,
                         dosError);
  }
  // Records are read in order and a failed one is read again, so the read that fails is
  // always of record failingRead - 1.
  const std::size_t failingRecord = failingRead - 1;
  bool failed = false;
  auto expectFailure = [&](ErrorCode code) {
    FUZZ_CHECK(failing && !failed);
    FUZZ_CHECK(code == criticalErrorCode(dosError));
    FUZZ_CHECK(machine.vm.calls(platform::Call::ReadRecord) == failingRead);
    failed = true;
  };

  LineMatcher matcher(dataOf(file));
  // The open reads the first record; a failure there leaves the Channel open.
  const ErrorCode opened =
      devtest::raisedBy([&] { channels.openChannel(bytesOf("LIST.BAS"), 1, ChannelMode::Input); });
  if (opened != 0) {
    expectFailure(opened);
    matcher.resumeAtRecord(failingRecord, true);
  }
  FUZZ_CHECK(channels.findChannel(1) != nullptr);

  // Every read consumes at least one byte, so the data bounds the number of lines.
  std::size_t reads = 0;
  for (;;) {
    std::int16_t atEnd = 0;
    const ErrorCode tested = devtest::raisedBy([&] { atEnd = channels.isEndOfFile(1); });
    if (tested != 0) {
      expectFailure(tested);
      matcher.resumeAtRecord(failingRecord, true);
      continue;
    }
    FUZZ_CHECK(atEnd == 0 || atEnd == -1);
    if (atEnd == -1) break;
    FUZZ_CHECK(matcher.position() < matcher.size());
    FUZZ_CHECK(++reads <= matcher.size() + 1);

    machine.reader.selectInputChannel(1);
    std::optional<std::string> line;
    const ErrorCode read = devtest::raisedBy([&] { line = machine.reader.readLine().toString(); });
    if (read != 0) {
      expectFailure(read);
      matcher.resumeAtRecord(failingRecord, false);
      FUZZ_CHECK(channels.findChannel(1) != nullptr);
      continue;
    }
    matcher.matchLine(bytesOf(*line));
  }

  // At the end everything was delivered, and a further read raises 62.
  FUZZ_CHECK(matcher.position() == matcher.size());
  machine.reader.selectInputChannel(1);
  FUZZ_CHECK(devtest::raisedBy([&] { machine.reader.readLine(); }) == 62);
  FUZZ_CHECK(channels.isEndOfFile(1) == -1);
  FUZZ_CHECK(machine.storage.liveTexts() == 0);
  channels.closeAllChannels();
  FUZZ_CHECK(machine.vm.openFiles() == 0);
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvelin::fuzz::FuzzInput input(data, size);
  const std::uint8_t options = input.takeByte();
  tarvelin::fuzz::readWholeFile(options, input.rest());
  return 0;
}
