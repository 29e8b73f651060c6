#pragma once

// A machine put together from parts: the screen, keyboard and timer of one kind of machine
// with the disk and printer of another, so that a run can use the in-memory screen with the
// real host disk and printer.

#include <functional>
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
  using HandlerHook = std::function<void(platform::InterruptHandlers*)>;
  void forwardHandlersTo(HandlerHook hook) { handlerHooks_.push_back(std::move(hook)); }
  void forwardHandlersTo(platform::Platform& part) {
    forwardHandlersTo(
        [&part](platform::InterruptHandlers* handlers) { part.installHandlers(handlers); });
  }

  platform::Video& video() override { return video_; }
  platform::Keyboard& keyboard() override { return keyboard_; }
  platform::Sound& sound() override { return sound_; }
  platform::Disk& disk() override { return disk_; }
  platform::Printer& printer() override { return printer_; }
  void installHandlers(platform::InterruptHandlers* handlers) override {
    for (const HandlerHook& hook : handlerHooks_) hook(handlers);
  }

 private:
  platform::Video& video_;
  platform::Keyboard& keyboard_;
  platform::Sound& sound_;
  platform::Disk& disk_;
  platform::Printer& printer_;
  std::vector<HandlerHook> handlerHooks_;
};

}  // namespace tarvelin::bench
