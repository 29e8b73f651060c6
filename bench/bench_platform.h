#pragma once

// A machine put together from parts: the screen, keyboard and timer of one kind of machine
// with the disk and printer of another, so that a run can use the in-memory screen with the
// real host disk and printer.

#include <vector>

#include "platform/platform.h"

namespace tarvelin::bench {

class BenchPlatform final : public platform::Platform {
 public:
  BenchPlatform(platform::Video& video, platform::Keyboard& keyboard, platform::Sound& sound,
                platform::Disk& disk, platform::Printer& printer)
      : video_(video), keyboard_(keyboard), sound_(sound), disk_(disk), printer_(printer) {}

  // The parts that raise asynchronous events get the handlers when the run-time installs
  // them.
  void forwardHandlersTo(platform::Platform& part) { handlerParts_.push_back(&part); }

  platform::Video& video() override { return video_; }
  platform::Keyboard& keyboard() override { return keyboard_; }
  platform::Sound& sound() override { return sound_; }
  platform::Disk& disk() override { return disk_; }
  platform::Printer& printer() override { return printer_; }
  void installHandlers(platform::InterruptHandlers* handlers) override {
    for (platform::Platform* part : handlerParts_) part->installHandlers(handlers);
  }

 private:
  platform::Video& video_;
  platform::Keyboard& keyboard_;
  platform::Sound& sound_;
  platform::Disk& disk_;
  platform::Printer& printer_;
  std::vector<platform::Platform*> handlerParts_;
};

}  // namespace tarvelin::bench
