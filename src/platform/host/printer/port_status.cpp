#include "platform/host/printer/port_status.h"

namespace tarvelin::host {

namespace {
constexpr std::uint8_t kActiveLowLines = 0x48;  // acknowledge (bit 6) and fault (bit 3)
constexpr std::uint8_t kStatusLines = 0xF8;     // bits 0..2 are no lines of the port
}  // namespace

std::uint8_t statusFromPortRegister(int portRegister) {
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(portRegister) ^ kActiveLowLines) &
                                   kStatusLines);
}

}  // namespace tarvelin::host
