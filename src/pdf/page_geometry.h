#pragma once

// Where a page of the continuous form lands on a sheet, in PDF points (1/72 inch) with the
// origin at the sheet's top left. The form is 8.5 inches wide; its carriage starts 0.4 inch
// in, so 132 condensed columns end 0.4 inch before the form's right edge.

namespace tarvelin::pdf {

// The sheet a rendered page is printed on.
enum class Paper { Letter, A4 };

// How a printer target that renders pages lays them out.
struct PrinterOptions {
  Paper paper = Paper::Letter;
  // Scales each page into the area an office printer can print; without it the form is
  // printed edge to edge at its exact size.
  bool fit = true;
  // Whether the user chose the paper, rather than it being the system's: only a chosen paper
  // overrides the media a print queue would otherwise use.
  bool paperChosen = false;
};

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kFormWidth = 8.5 * kPointsPerInch;
inline constexpr double kCarriageLeft = 0.4 * kPointsPerInch;
// What office printers can reach: all but a quarter inch on every side.
inline constexpr double kUnprintableBorder = 0.25 * kPointsPerInch;

struct SheetSize {
  double width = 0;
  double height = 0;
};

SheetSize sheetSize(Paper paper);

// Form points to sheet points: sheet = offset + scale * form.
struct FormPlacement {
  double scale = 1;
  double offsetX = 0;
  double offsetY = 0;
};

// Without fitting the form is printed at full size, its left edge on the sheet's and its
// length centred (so a US Letter form fills a US Letter sheet); only a form longer than the
// sheet is shrunk to its height. Fitting scales the form into the printable area and
// centres it.
FormPlacement placeForm(Paper paper, bool fit, double formLength);

}  // namespace tarvelin::pdf
