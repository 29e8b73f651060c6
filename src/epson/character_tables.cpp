/*
 * Builds the table of characters a printer shows under a national set, by laying twelve
 * replacements over the PC code page. One list of rows serves both functions: isCountry accepts
 * exactly the parameters that have a row, and charactersOf applies that row.
 */
#include "epson/character_tables.h"

#include <array>

#include "platform/code_page.h"

namespace tarvelin::epson {
namespace {

// The twelve positions an international set replaces, in the order of the rows below.
constexpr std::array<std::uint8_t, 12> kNationalCodes{0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                      0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// characters[i] replaces the byte kNationalCodes[i], so the order of a row matters: the third
// entry for France, à, is shown for 40h. A row with too few entries would still compile and leave
// zeros.
struct NationalSet {
  Country country;
  std::array<char32_t, 12> characters;
};

// The Usa row is needed although it holds plain ASCII, since without it isCountry would refuse
// parameter 0.
constexpr NationalSet kNationalSets[] = {
    {Country::Usa, {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},
    {Country::France, {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'}},
    {Country::Germany, {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'}},
    {Country::UnitedKingdom,
     {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},
    {Country::DenmarkI, {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'}},
    {Country::Sweden, {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'}},
    {Country::Italy, {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'}},
    {Country::SpainI, {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'}},
    {Country::Japan, {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},
    {Country::Norway, {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},
    {Country::DenmarkII, {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},
    {Country::SpainII, {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'}},
    {Country::LatinAmerica,
     {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'}},
    {Country::Korea, {U'#', U'$', U'@', U'[', U'₩', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},
    {Country::Legal, {U'#', U'$', U'§', U'°', U'\'', U'”', U'¶', U'`', U'©', U'®', U'†', U'™'}},
};

// Searched by value and not indexed, because the parameters jump from 13 to 64.
const NationalSet* setOf(Country country) {
  for (const NationalSet& set : kNationalSets) {
    if (set.country == country) return &set;
  }
  return nullptr;
}

}  // namespace

bool isCountry(std::uint8_t parameter) {
  // Country has a fixed underlying type, so casting any byte is well defined; 20, for example,
  // simply matches no row.
  return setOf(static_cast<Country>(parameter)) != nullptr;
}

std::array<char32_t, 256> charactersOf(Country country) {
  // A copy, so the shared code page stays unchanged; a country without a row gets it as it is.
  std::array<char32_t, 256> characters = platform::kCp437;
  if (const NationalSet* set = setOf(country)) {
    for (std::size_t i = 0; i < kNationalCodes.size(); ++i) {
      characters[kNationalCodes[i]] = set->characters[i];
    }
  }
  return characters;
}

}  // namespace tarvelin::epson
