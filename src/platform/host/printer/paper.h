#pragma once

namespace tarvelin::host {

// The sheet a rendered page is printed on.
enum class Paper { Letter, A4 };

// How a printer target that renders pages lays them out.
struct PrinterOptions {
  Paper paper = Paper::Letter;
  // Scales each page into the area an office printer can print, instead of edge to edge.
  bool fit = false;
};

}  // namespace tarvelin::host
