// The printer path on arbitrary texts, widths and printer statuses. A plain model of the
// printer rules runs beside the program: the bytes that reach the printer, the calls of the
// printer service, LPT1's column and the error raised must agree after every step. On top of
// that: a print that starts with the column below the width leaves it below the width, and
// every byte the printer accepted was sent exactly once.
//
// Input: an option byte (bit 0 set: LPT1 has no port), then steps, each an operation byte
// and its fields:
//   op % 5 == 0  set the width of "lpt1:" (16 bits)
//   op % 5 == 1  print a text (a length byte and that many bytes); op bit 3: with a line end
//   op % 5 == 2  the printer answers a status (byte 2) after a number (byte 1) more bytes
//   op % 5 == 3  the printer is repaired
//   op % 5 == 4  print makeCharText of a code (16 bits)

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "devices/device_machine.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace tarvelin::fuzz {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

struct ModelRaise {
  ErrorCode code;
};

// The printer rules written out step by step, with the printer the virtual machine stands for.
class PrinterModel {
 public:
  explicit PrinterModel(bool present) : present_(present) {}

  bool present() const { return present_; }
  std::uint8_t width() const { return width_; }
  std::uint8_t column() const { return column_; }
  const std::string& sent() const { return sent_; }
  std::size_t calls() const { return calls_; }

  void setWidth(std::int16_t width) {
    if (!present_) throw ModelRaise{68};
    width_ = static_cast<std::uint8_t>(width & 0xFF);
  }
  void failAfter(std::size_t accepted, std::uint8_t status) {
    failAt_ = sent_.size() + accepted;
    failStatus_ = status;
  }
  void repair() { failAt_ = std::numeric_limits<std::size_t>::max(); }

  // Returns the code raised, 0 for none.
  ErrorCode print(Bytes text, ItemEnd end) {
    try {
      if (!present_) throw ModelRaise{68};
      // The fitting rule. A column past the width (the width was lowered in mid-line) leaves
      // no columns, not fewer than none: an empty item still fits there.
      const int room = std::max(0, int{width_} - int{column_});
      if (width_ != kUnlimitedWidth && column_ != 0 && static_cast<int>(text.size()) > room) {
        writeByte(kCarriageReturn);
      }
      for (std::uint8_t byte : text) writeByte(byte);
      if (end == ItemEnd::LineEnd) writeByte(kCarriageReturn);
    } catch (const ModelRaise& raised) {
      return raised.code;
    }
    return 0;
  }

 private:
  void send(std::uint8_t byte) {
    ++calls_;
    const std::uint8_t status = sent_.size() >= failAt_ ? failStatus_ : 0x90;
    const bool ioError = (status & 0x08) != 0;
    const bool outOfPaper = (status & 0x20) != 0;
    const bool timeOut = (status & 0x01) != 0;
    if (!ioError && !timeOut) sent_ += static_cast<char>(byte);
    if (ioError && outOfPaper) throw ModelRaise{27};
    if (ioError) throw ModelRaise{25};
    if (timeOut) throw ModelRaise{24};
  }

  void writeByte(std::uint8_t byte) {
    send(byte);
    if (byte == kCarriageReturn) {
      send(kLineFeed);
      column_ = 0;
      return;
    }
    if (byte < 0x20) return;
    ++column_;
    if (width_ != kUnlimitedWidth && column_ >= width_) writeByte(kCarriageReturn);
  }

  bool present_;
  std::uint8_t width_ = kDefaultPrinterWidth;
  std::uint8_t column_ = 0;
  std::string sent_;
  std::size_t calls_ = 0;
  std::size_t failAt_ = std::numeric_limits<std::size_t>::max();
  std::uint8_t failStatus_ = 0;
};

bool belowWidth(std::uint8_t column, std::uint8_t width) {
  return width == kUnlimitedWidth || column < width || (width == 0 && column == 0);
}

class PrinterRun {
 public:
  explicit PrinterRun(bool present) : model_(present) {
    machine_.vm.setPortPresent(0, present);
    machine_.devices.initDevices();
  }

  void setWidth(std::int16_t width) {
    ErrorCode expected = 0;
    try {
      model_.setWidth(width);
    } catch (const ModelRaise& raised) {
      expected = raised.code;
    }
    const ErrorCode actual =
        devtest::raisedBy([&] { machine_.devices.setDeviceWidth("lpt1:", width); });
    FUZZ_CHECK(actual == expected);
    if (model_.present()) {
      FUZZ_CHECK(machine_.devices.printerTarget().width == model_.width());
      FUZZ_CHECK(machine_.devices.device(DeviceId::LPT1).width == model_.width());
    }
    agree();
  }

  void failAfter(std::size_t accepted, std::uint8_t status) {
    model_.failAfter(accepted, status);
    machine_.vm.failPrinterAfter(accepted, status);
  }

  void repair() {
    model_.repair();
    machine_.vm.repairPrinter();
  }

  void print(Bytes text, ItemEnd end) {
    const std::uint8_t columnBefore = column();
    const ErrorCode expected = model_.print(text, end);
    const ErrorCode actual = devtest::raisedBy([&] {
      machine_.printer.beginPrinterPrint();
      machine_.printing.printText(text, end);
    });
    FUZZ_CHECK(actual == expected);
    agree();
    if (actual == 0 && belowWidth(columnBefore, model_.width())) {
      FUZZ_CHECK(belowWidth(column(), model_.width()));
    }
  }

  void printCharText(std::int16_t code) {
    std::string text;
    const ErrorCode made =
        devtest::raisedBy([&] { text = machine_.printer.makeCharText(code).toString(); });
    if (code < 0 || code > 0xFF) {
      FUZZ_CHECK(made == 5);
      return;
    }
    FUZZ_CHECK(made == 0);
    FUZZ_CHECK(text.size() == 1 && static_cast<std::uint8_t>(text[0]) == code);
    print(bytesOf(text), ItemEnd::Stay);
  }

 private:
  std::uint8_t column() const { return machine_.devices.device(DeviceId::LPT1).column; }

  void agree() {
    // What reached the paper, and with how many calls: a byte sent twice or a retry shows.
    FUZZ_CHECK(machine_.vm.printed() == model_.sent());
    FUZZ_CHECK(machine_.vm.printCalls() == model_.calls());
    FUZZ_CHECK(column() == model_.column());
    FUZZ_CHECK(machine_.storage.liveTexts() == 0);
  }

  devtest::DeviceMachine machine_;
  PrinterModel model_;
};

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  fuzz::FuzzInput input(data, size);
  fuzz::PrinterRun run((input.takeByte() & 1) == 0);
  while (!input.empty()) {
    const std::uint8_t op = input.takeByte();
    switch (op % 5) {
      case 0:
        run.setWidth(input.takeInt16());
        break;
      case 1: {
        const Bytes text = input.takeBytes(input.takeByte());
        run.print(text, (op & 8) != 0 ? ItemEnd::LineEnd : ItemEnd::Stay);
        break;
      }
      case 2: {
        const std::uint8_t accepted = input.takeByte();
        run.failAfter(accepted, input.takeByte());
        break;
      }
      case 3:
        run.repair();
        break;
      default:
        run.printCharText(input.takeInt16());
        break;
    }
  }
  return 0;
}
