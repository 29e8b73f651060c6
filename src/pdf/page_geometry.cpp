/*
 * Computes sheet sizes in points and the scale and offsets that put a form on a sheet.
 */
#include "pdf/page_geometry.h"

#include <algorithm>

namespace tarvelin::pdf {

SheetSize sheetSize(Paper paper) {
  constexpr double kPointsPerMillimetre = kPointsPerInch / 25.4;
  if (paper == Paper::A4) return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
  return {8.5 * kPointsPerInch, 11 * kPointsPerInch};
}

FormPlacement placeForm(Paper paper, bool fit, double formLength) {
  const SheetSize sheet = sheetSize(paper);
  FormPlacement placement;
  if (fit) {
    // The tighter direction decides: on Letter an 11-inch form allows 576 / 612 = 0.941 across and
    // 756 / 792 = 0.955 down, so 0.941 is used.
    placement.scale = std::min((sheet.width - 2 * kUnprintableBorder) / kFormWidth,
                               (sheet.height - 2 * kUnprintableBorder) / formLength);
    placement.offsetX = (sheet.width - placement.scale * kFormWidth) / 2;
  } else {
    // The horizontal offset stays 0 here.
    placement.scale = std::min(1.0, sheet.height / formLength);
  }
  placement.offsetY = (sheet.height - placement.scale * formLength) / 2;
  return placement;
}

}  // namespace tarvelin::pdf
