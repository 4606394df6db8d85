#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

// The platform's four-byte IP address record: bytes a, b, c, d in dotted order.
struct IpAddress {
  std::array<std::uint8_t, 4> bytes{};
  bool operator==(const IpAddress&) const = default;
  bool IsZero() const { return bytes == std::array<std::uint8_t, 4>{}; }
  std::string ToString() const;  // "a.b.c.d"
};

}  // namespace corvane
