// Decodes a whole string (as if it had all arrived before the Esc timeout ran
// out) into the key codes it holds, with the terminal's own sequences in
// `table` where one is given; mouse reports show as 0xFFFF.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/term/term.h"

inline std::vector<std::uint16_t> decoded_keys(const std::string& bytes,
                                               const TermKeyTable* table = nullptr) {
  std::vector<std::uint16_t> keys;
  std::string_view rest = bytes;
  auto decode = [&](bool final, TermInput& in) {
    return table != nullptr ? term_decode_input(rest, final, in, *table)
                            : term_decode_input(rest, final, in);
  };
  while (!rest.empty()) {
    TermInput in;
    std::size_t used = decode(false, in);
    if (used == 0) used = decode(true, in);
    if (used == 0) {
      ADD_FAILURE() << "final decode used nothing";
      break;
    }
    if (in.kind == TermInput::KEY) keys.push_back(in.key);
    if (in.kind == TermInput::MOUSE) keys.push_back(0xFFFF);
    rest.remove_prefix(used);
  }
  return keys;
}
