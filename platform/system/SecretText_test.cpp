/*
 * Checks SecretText both through its interface and from outside it. VmFlagsOf asks the Linux
 * kernel, through /proc/self/smaps, how the secret's block is mapped; the other checks read raw
 * memory after a wipe and feed ReadSecretLine from a pipe.
 */
#include "platform/system/SecretText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace corvane {
namespace {

// The VmFlags of the mapping of this process that holds `p`; "" when none.
std::string VmFlagsOf(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    // A mapping's first line begins with "from-to" in hex. Attribute lines fail this test, even
    // "Anonymous:", whose "A" reads as a hex digit, because no dash follows; they leave `inside`
    // as it was.
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = address >= from && address < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      // The added blank lets a search for " dd " match a whole flag even at the end of the line.
      return line.substr(8) + " ";
    }
  }
  return "";
}

TEST(SecretText, HoldsTheSecretOutOfCoreDumpsAndWipesIt) {
  SecretText secret("Lp-7fq2Kx!login");
  ASSERT_TRUE(secret.Usable());
  EXPECT_EQ(secret.View(), "Lp-7fq2Kx!login");
  // "dd": the kernel leaves these pages out of a core dump.
  EXPECT_NE(VmFlagsOf(secret.View().data()).find(" dd "), std::string::npos) << VmFlagsOf(secret.View().data());

  const char* block = secret.View().data();
  secret.Clear();
  EXPECT_TRUE(secret.Empty());
  // The secret has 15 characters. Clear keeps the block, so `block` still points to valid memory.
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(block[i], '\0') << i;

  EXPECT_FALSE(secret.Assign(std::string(SecretText::kCapacity + 1, 'x')));
  EXPECT_TRUE(secret.Empty());
  // Exactly kCapacity bytes fit, which leaves no room for the Append that follows.
  EXPECT_TRUE(secret.Assign(std::string(SecretText::kCapacity, 'x')));
  EXPECT_FALSE(secret.Append('y'));

  SecretText moved(std::move(secret));
  EXPECT_EQ(moved.Size(), SecretText::kCapacity);
  EXPECT_TRUE(secret.Empty());
}

TEST(SecretText, WipeStringOverwritesTheWholeBlock) {
  for (std::size_t length : {5u, 200u}) {  // inside the string object, and on the heap
    std::string s(length, 'p');
    // The old 'p' bytes stay in the block beyond the new size, and the wipe has to reach them.
    s.resize(2);
    const std::size_t capacity = s.capacity();
    WipeString(s);
    EXPECT_TRUE(s.empty());
    // An unchanged capacity indicates that the string kept its block, so the loop looks at the
    // bytes that were wiped.
    ASSERT_EQ(s.capacity(), capacity);
    for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(s.data()[i], '\0') << length << " at " << i;
  }
}

TEST(SecretText, ReadSecretLineTakesOneLineAndLeavesTheRest) {
  struct Case {
    std::string input;
    bool read;
    std::string line;
  };
  const Case cases[] = {
      {"s3cret\nnext\n", true, "s3cret"},
      {"last line without its end", true, "last line without its end"},
      {"\n", true, ""},
      {"", false, ""},
      {std::string(SecretText::kCapacity + 1, 'x') + "\n", false, ""},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nothing reads yet, so each input must fit the pipe's buffer; the longest is 1026 bytes.
    ASSERT_EQ(::write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    ::close(fds[1]);
    SecretText line;
    EXPECT_EQ(ReadSecretLine(fds[0], line), c.read) << c.input.size();
    EXPECT_EQ(line.View(), c.line);
    if (c.input.starts_with("s3cret")) {
      char rest[5] = {};
      // Finding "next" here shows that ReadSecretLine took nothing beyond the "\n".
      EXPECT_EQ(::read(fds[0], rest, 4), 4);
      EXPECT_EQ(std::string(rest), "next");
    }
    ::close(fds[0]);
  }
}

}  // namespace
}  // namespace corvane
