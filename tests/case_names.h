#pragma once

// Names for the cases of parameterised tests, so that a failing case says what it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

namespace tarvelin::test_names {

// A test name may hold only letters, digits and underscores, so a label in words becomes one
// CamelCase word ("the width's CR" is TheWidthsCR) and a minus sign before a number is
// spelled out, which keeps -5 apart from 5.
inline std::string identifier(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) != 0 || c == '_') {
      name += static_cast<char>(wordStart ? std::toupper(c) : c);
      wordStart = false;
    } else if (c != '\'') {
      if (c == '-' && i + 1 < text.size() &&
          std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0) {
        name += "Minus";
      }
      wordStart = true;
    }
  }
  return name;
}

// A number behind a word that says what it is: Width40, ValueMinus5.
template <typename Number>
std::string numbered(std::string_view word, Number number) {
  return identifier(std::string(word) + std::to_string(number));
}

// A value in hexadecimal, at least two digits, as bytes are written in the code: Status3F.
inline std::string hex(std::string_view word, unsigned value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0 || digits.size() < 2);
  return std::string(word) + digits;
}

// A name exactly as typed, for cases where its case and punctuation are what is tested: runs
// of letters and digits stay as written, every other character is named, and underscores
// keep them apart ("kYbD:x" is kYbD_colon_x).
inline std::string spelled(std::string_view text) {
  if (text.empty()) return "empty";
  struct Spelling {
    char c;
    std::string_view name;
  };
  constexpr Spelling kSpellings[] = {
      {':', "colon"},     {'.', "dot"},   {'\\', "backslash"}, {'/', "slash"},
      {' ', "space"},     {',', "comma"}, {'@', "at"},         {'[', "bracket"},
      {'`', "backquote"}, {'{', "brace"}, {'-', "minus"},      {'*', "star"},
      {'?', "question"},  {'"', "quote"}, {'_', "underscore"}, {'=', "equals"},
  };
  std::string name;
  bool inWord = false;
  for (const char c : text) {
    const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (!name.empty() && !(alnum && inWord)) name += '_';
    inWord = alnum;
    if (alnum) {
      name += c;
      continue;
    }
    const auto* spelling = std::find_if(std::begin(kSpellings), std::end(kSpellings),
                                        [c](const Spelling& s) { return s.c == c; });
    name += spelling != std::end(kSpellings) ? std::string(spelling->name)
                                             : hex("x", static_cast<unsigned char>(c));
  }
  return name;
}

// Names each case of a table after its `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return identifier(test.param.name);
  }
};

// Names each case of a table after one of its fields, for tables whose label has another name.
template <typename Case, typename Field>
class FieldName {
 public:
  explicit FieldName(Field Case::*field) : field_(field) {}
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return identifier(test.param.*field_);
  }

 private:
  Field Case::*field_;
};

// Names the cases of a range or list of numbers after the number, behind a word.
class NumberName {
 public:
  explicit NumberName(std::string_view word) : word_(word) {}
  template <typename Number>
  std::string operator()(const ::testing::TestParamInfo<Number>& test) const {
    return numbered(word_, test.param);
  }

 private:
  std::string_view word_;
};

}  // namespace tarvelin::test_names
