#pragma once

#include <cstdint>

namespace tarvelin::host {

// The printer status byte for the value of a parallel port's status register, as the Linux
// printer drivers return it for LPGETSTATUS (USB printers answer with the same bits). The
// register carries the fault and acknowledge lines active-low; the status byte reports them
// active-high, as the PC printer service does.
std::uint8_t statusFromPortRegister(int portRegister);

}  // namespace tarvelin::host
