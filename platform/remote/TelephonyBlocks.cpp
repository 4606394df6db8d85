/*
 * Fills caller-supplied blocks in place, in the same order for both kinds: check the stated total
 * size, clear everything behind that field, write the needed size and fixed fields, then add the
 * variable part if it fits. A result of 0 therefore does not mean the data was delivered; the
 * caller compares needed size with total size and retries with a larger block.
 */
#include "platform/remote/TelephonyBlocks.h"

#include <algorithm>

#include "platform/remote/RasRecords.h"
#include "platform/remote/TelephonyService.h"

namespace corvane {

std::int32_t FillConfigBlock(std::string& block, std::string_view data, std::uint32_t stringFormat) {
  std::uint32_t total = varblock::Get(block, varblock::kTotalSize);
  // The clearing below runs up to `total`, so a total beyond the string's end has to be refused
  // here.
  if (block.size() < 4 || total > block.size()) return kLineErrInvalParam;
  if (total < varblock::kConfigHeaderSize) return kLineErrStructureTooSmall;
  std::uint32_t needed = static_cast<std::uint32_t>(varblock::kConfigHeaderSize + data.size());
  // Starts at 4 to keep the caller's total size; clearing the rest leaves size and offset at 0
  // when the data does not fit.
  std::fill(block.begin() + 4, block.begin() + total, '\0');
  varblock::Set(block, varblock::kNeededSize, needed);
  varblock::Set(block, varblock::kStringFormat, stringFormat);
  if (needed > total) {
    varblock::Set(block, varblock::kUsedSize, static_cast<std::uint32_t>(varblock::kConfigHeaderSize));
    return 0;
  }
  varblock::Set(block, varblock::kUsedSize, needed);
  varblock::Set(block, varblock::kStringSize, static_cast<std::uint32_t>(data.size()));
  varblock::Set(block, varblock::kStringOffset, static_cast<std::uint32_t>(varblock::kConfigHeaderSize));
  // Replaces as many bytes as it inserts, and `needed` is at most `total`, so the block's length
  // stays the same.
  block.replace(varblock::kConfigHeaderSize, data.size(), data);
  return 0;
}

std::int32_t FillLineCaps(std::string& caps, std::string_view nameBytes, std::uint32_t mediaModes) {
  std::uint32_t total = varblock::Get(caps, varblock::kTotalSize);
  if (caps.size() < 4 || total > caps.size()) return kLineErrInvalParam;
  if (total < linecaps::kFixedSize) return kLineErrStructureTooSmall;
  std::uint32_t needed = static_cast<std::uint32_t>(linecaps::kFixedSize + nameBytes.size());
  std::fill(caps.begin() + 4, caps.begin() + total, '\0');
  varblock::Set(caps, varblock::kNeededSize, needed);
  varblock::Set(caps, linecaps::kStringFormat, 2);  // Unicode
  varblock::Set(caps, linecaps::kMediaModes, mediaModes);
  // With a fixed part of 236 bytes, an 8-byte name needs 244; a 240-byte block reports that, still
  // carries the media modes, and has no name.
  if (needed > total) {
    varblock::Set(caps, varblock::kUsedSize, static_cast<std::uint32_t>(linecaps::kFixedSize));
    return 0;
  }
  varblock::Set(caps, varblock::kUsedSize, needed);
  if (!nameBytes.empty()) {
    varblock::Set(caps, linecaps::kLineNameSize, static_cast<std::uint32_t>(nameBytes.size()));
    varblock::Set(caps, linecaps::kLineNameOffset, static_cast<std::uint32_t>(linecaps::kFixedSize));
    caps.replace(linecaps::kFixedSize, nameBytes.size(), nameBytes);
  }
  return 0;
}

}  // namespace corvane
