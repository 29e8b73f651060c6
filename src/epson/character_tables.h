#pragma once

// The character tables of the printer: what a printable byte shows. The graphics table is the
// PC code page; the italic table prints the upper half as italic copies of the lower half and
// treats 80h..9Fh as control codes. An international set replaces twelve of the ASCII
// characters with the letters and signs of a country.

#include <array>
#include <cstdint>

namespace tarvelin::epson {

enum class CharacterTable : std::uint8_t { Italic, Graphics };

// The sets ESC R selects, by its parameter; any other value leaves the set as it was.
enum class Country : std::uint8_t {
  Usa = 0,
  France = 1,
  Germany = 2,
  UnitedKingdom = 3,
  DenmarkI = 4,
  Sweden = 5,
  Italy = 6,
  SpainI = 7,
  Japan = 8,
  Norway = 9,
  DenmarkII = 10,
  SpainII = 11,
  LatinAmerica = 12,
  Korea = 13,
  Legal = 64,
};

// Whether ESC R takes `parameter` as a set.
bool isCountry(std::uint8_t parameter);

// The Unicode character each byte shows in the graphics table (the PC code page) with the
// national set `country` in force; the interpreter keeps it as the table it prints from.
std::array<char32_t, 256> charactersOf(Country country);

}  // namespace tarvelin::epson
