/*
 * Formats the four address bytes as dotted decimal, widening each to match its %u.
 */
#include "platform/system/IpAddress.h"

#include "platform/system/TextFormat.h"

namespace corvane {

std::string IpAddress::ToString() const {
  return Format("%u.%u.%u.%u", unsigned{bytes[0]}, unsigned{bytes[1]}, unsigned{bytes[2]},
                unsigned{bytes[3]});
}

}  // namespace corvane
