#pragma once

// What a screen kept in memory shows on the Driver's status row, for a run that draws no
// screen and has to know whether a listing goes on or ended on the error screen.

#include "platform/cell_grid.h"
#include "host/headless_platform.h"

namespace tarvelin {

host::StatusReading readStatusRow(const platform::CellGrid& grid);

}  // namespace tarvelin
