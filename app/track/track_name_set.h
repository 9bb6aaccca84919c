// A set of names in one arena with an open-addressed index: what a run
// reports of names the old record does not hold, and the directories it
// marks. Private to app/track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TrackNameSet {
 public:
  // The number of the name, added when missing.
  std::uint32_t add(std::string_view name);
  // The number of the name, or -1.
  long find(std::string_view name) const;
  std::string_view name(std::uint32_t number) const {
    const Name& n = names_[number];
    return std::string_view(bytes_).substr(n.at, n.length);
  }
  std::size_t size() const { return names_.size(); }
  void clear();

 private:
  struct Name {
    std::uint64_t at;
    std::uint32_t length;
  };
  std::size_t slot_of(std::string_view name) const;
  void grow();

  std::string bytes_;
  std::vector<Name> names_;
  std::vector<std::uint32_t> slots_;  // number + 1 of the name there, 0 when free
};
