#pragma once

namespace tarvelin::host {

// The sheet a rendered page is laid out on.
enum class Paper { Letter, A4 };

}  // namespace tarvelin::host
