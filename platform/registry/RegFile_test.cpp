#include "platform/registry/RegFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/Utf8.h"
#include "testing/ForwardingRegistryHive.h"

namespace corvane {
namespace {

using namespace std::string_literals;

// Every key (with its case) and value of the hive, depth first, as text.
void Dump(RegistryHive& hive, const std::string& path, std::string& out) {
  // The key's own line comes first even when it has no values, so an empty key still shows up in a
  // comparison. The root prints as "[]".
  out += "[" + path + "]\n";
  for (const auto& [name, value] : hive.EnumValues(path)) {
    out += name + " type " + std::to_string(static_cast<int>(value.type)) + ":";
    // Going through unsigned char keeps bytes from 0x80 up positive: 0xFF prints as 255, where a
    // signed char would give -1.
    for (unsigned char c : value.data) out += " " + std::to_string(c);
    out += "\n";
  }
  // Children of the root get no leading backslash: "" and "Software" give "Software", and the next
  // level gives "Software\Nomra".
  for (const auto& sub : hive.EnumSubkeys(path)) Dump(hive, path.empty() ? sub : path + "\\" + sub, out);
}

std::string Dump(RegistryHive& hive) {
  std::string out;
  Dump(hive, "", out);
  return out;
}

// Parses and applies to a fresh hive. A null result means that either step failed; `errorOut` is
// filled before that is known, so it describes only the parse.
std::unique_ptr<RegistryHive> Import(std::string_view text, RegFileError* errorOut = nullptr) {
  RegFileError error;
  auto file = RegFile::Parse(text, error);
  if (errorOut) *errorOut = error;
  if (!file) return nullptr;
  auto hive = MakeMemoryRegistryHive();
  if (!file->ApplyTo(*hive)) return nullptr;
  return hive;
}

// Values chosen so that the written form is put to the test: quoting, long data, empty data, and
// bytes that don't match their declared type.
void FillEveryKindOfValue(RegistryHive& h) {
  h.SetValue("", "at root", RegValue::String("r"));
  // Quotes and backslashes need escaping. The last character lies above U+FFFF, so it takes a
  // surrogate pair in UTF-16 but four bytes in UTF-8.
  h.SetValue("Software\\Nomra", "Text", RegValue::String("quote \" back \\ slash, caf\xC3\xA9 \xF0\x9F\x98\x80"));
  h.SetValue("Software\\Nomra", "", RegValue::String("default"));
  h.SetValue("Software\\Nomra", "Empty", RegValue::String(""));
  h.SetValue("Software\\Nomra", "Number", RegValue::Dword(0xDEADBEEF));
  // The s suffix keeps the leading NUL in the string. With the 100 letters the value is 105 bytes;
  // at two digits and a comma per byte that is over 300 characters, so the export has to continue
  // it over several lines.
  h.SetValue("Software\\Nomra", "Binary", RegValue::Binary(std::string("\0\x01\x7F\x80\xFF"s) + std::string(100, 'x')));
  h.SetValue("Software\\Nomra", "NoBytes", RegValue::Binary(""));
  h.SetValue("Software\\Nomra", "List", RegValue::MultiString({"one", "t\xC3\xA9o", "three"}));
  h.SetValue("Software\\Nomra", "Path", RegValue{RegType::ExpandString, RegValue::String("%ROOT%\\x").data});
  // The name needs escaping as well as the data: left bare, its last backslash would escape the
  // closing quote.
  h.SetValue("Software\\Nomra", "na\"me\\", RegValue::Dword(1));
  // Bytes that no "text" form keeps: they must still come back exactly.
  h.SetValue("Software\\Odd", "unterminated", RegValue{RegType::String, "a\0b\0"s});
  // A raw line break inside quotes would split the line, and the parser refuses "\n" as an escape.
  h.SetValue("Software\\Odd", "two lines", RegValue::String("a\r\nb"));
  // Two bytes can't be written as "dword:", which stands for a full four-byte number.
  h.SetValue("Software\\Odd", "short dword", RegValue{RegType::Dword, "\1\2"s});
  // The list ends at its empty string, yet "z" follows it without a terminator. Rebuilding the
  // value from AsMultiString would lose that tail.
  h.SetValue("Software\\Odd", "list with tail", RegValue{RegType::MultiString, "a\0\0\0\0\0z\0"s});
  // Neither of the two new keys holds a value, so they survive only if the export writes bare key
  // lines.
  h.OpenKey("Software\\Empty\\Deeper", true);
  // "Software" already exists with a capital. Dump prints the stored spelling, so the copy must
  // end up with the same one.
  h.OpenKey("software\\Last", true);
}

TEST(RegFileTest, ImportOfAnExportGivesTheSameHive) {
  auto original = MakeMemoryRegistryHive();
  FillEveryKindOfValue(*original);
  auto text = RegFile::Export(*original, "");
  ASSERT_TRUE(text);
  RegFileError error;
  auto copy = Import(*text, &error);
  ASSERT_NE(copy, nullptr) << error.line << ": " << error.message << "\n" << *text;
  // Dump follows enumeration order, so this compares the order of keys and values as well as their
  // content.
  EXPECT_EQ(Dump(*copy), Dump(*original)) << *text;
  // Every line of regedit's hex layout stays within 80 characters.
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    // The length leaves out the line feed itself, since `end` points at it.
    EXPECT_LE(end - start, 80u) << text->substr(start, end - start);
    start = end + 1;
  }
}

// A large binary value in the registry editor's layout (one logical line of
// many continued pieces) imports in time linear in its size. At 4 MiB a
// parser that rescans the joined line for each piece needs hours and runs
// into the test's time limit; a linear one takes about a second.
TEST(RegFileTest, ALargeContinuedValueImportsInLinearTime) {
  std::string bytes(4u << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  auto original = MakeMemoryRegistryHive();
  original->SetValue("Software\\Nomra", "Blob", RegValue::Binary(bytes));
  auto text = RegFile::Export(*original, "Software");
  ASSERT_TRUE(text);
  ASSERT_GT(std::count(text->begin(), text->end(), '\n'), 100000);
  RegFileError error;
  auto copy = Import(*text, &error);
  ASSERT_NE(copy, nullptr) << error.line << ": " << error.message;
  auto value = copy->QueryValue("Software\\Nomra", "Blob");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, RegType::Binary);
  EXPECT_TRUE(value->data == bytes);
}

TEST(RegFileTest, ExportWritesTheFamiliarForms) {
  auto h = MakeMemoryRegistryHive();
  h->SetValue("Software\\Nomra", "", RegValue::String("d"));
  h->SetValue("Software\\Nomra", "Text", RegValue::String("a\"b\\c"));
  h->SetValue("Software\\Nomra", "Number", RegValue::Dword(10));
  h->SetValue("Software\\Nomra", "Bin", RegValue::Binary("\x01\xAB"));
  h->SetValue("Software\\Nomra", "List", RegValue::MultiString({"a"}));
  // The s suffix is needed because the literal holds NULs: "%" as one UTF-16 unit and then its
  // terminator, exported as 25,00,00,00.
  h->SetValue("Software\\Nomra", "Exp", RegValue{RegType::ExpandString, "%\0\0\0"s});
  h->OpenKey("Software\\Nomra\\Sub", true);
  // The key is asked for in another case than it was created in, and the header line must show the
  // stored spelling. Parent keys get no line of their own. The one-string list comes out as "a",
  // its terminator and the empty string that closes the list: 61,00,00,00,00,00.
  EXPECT_EQ(RegFile::Export(*h, "SOFTWARE\\nomra"),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Nomra]\n"
            "@=\"d\"\n"
            "\"Text\"=\"a\\\"b\\\\c\"\n"
            "\"Number\"=dword:0000000a\n"
            "\"Bin\"=hex:01,ab\n"
            "\"List\"=hex(7):61,00,00,00,00,00\n"
            "\"Exp\"=hex(2):25,00,00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Nomra\\Sub]\n"
            "\n");
  // A missing key gives no text at all, unlike an existing key without values, which still gets
  // its header.
  EXPECT_EQ(RegFile::Export(*h, "Software\\Missing"), std::nullopt);
}

TEST(RegFileTest, ImportUnderstandsEveryForm) {
  // Mixes the looser spellings that hand-written files use: blanks around names and "=", an
  // upper-case DWORD with a single digit, a lower-case root name, and hex data continued after a
  // backslash. The "Bin" value joins "01,02," with "ff, 0a" into the bytes 1, 2, 255, 10.
  const std::string body =
      "; provisioning for the test device\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Nomra]\r\n"
      "\"Text\"=\"a\\\\b \\\"q\\\" caf\xC3\xA9\"\r\n"
      "@=\"default\"\r\n"
      "  \"Spaced\" = \"x\"  \r\n"
      "\"Number\"=dword:0000001F\r\n"
      "\"Small\"=DWORD:7\r\n"
      "\"Bin\"=hex:01,02,\\\r\n"
      "   ff, 0a\r\n"
      "\"NoBytes\"=hex:\r\n"
      "\"List\"=hex(7):61,00,00,00,62,00,00,00,\\\r\n"
      "  00,00\r\n"
      "\"Exp\"=hex(2):25,00,00,00\r\n"
      "\"Gone\"=-\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "[hkey_current_user\\Software\\Nomra\\New]\r\n";
  // The default value has an empty name, so its line starts with a blank. "Gone" and the whole of
  // Software\Old must be absent, as the body deletes them.
  const std::string expected =
      "[]\n"
      "[Software]\n"
      "[Software\\Nomra]\n"
      "Text type 1:" + [] {
        // Works out the expected bytes through RegValue::String instead of listing them. After C++
        // and .reg unescaping the text is a\b "q" café.
        std::string s;
        for (unsigned char c : RegValue::String("a\\b \"q\" caf\xC3\xA9").data) s += " " + std::to_string(c);
        return s;
      }() + "\n"
      " type 1: 100 0 101 0 102 0 97 0 117 0 108 0 116 0 0 0\n"
      "Spaced type 1: 120 0 0 0\n"
      "Number type 4: 31 0 0 0\n"
      "Small type 4: 7 0 0 0\n"
      "Bin type 3: 1 2 255 10\n"
      "NoBytes type 3:\n"
      "List type 7: 97 0 0 0 98 0 0 0 0 0\n"
      "Exp type 2: 37 0 0 0\n"
      "[Software\\Nomra\\New]\n";

  // Gives each case a new hive that already holds what the body deletes. Software\Old has a
  // subkey, so its removal must take the subkey along.
  auto prepared = [] {
    auto h = MakeMemoryRegistryHive();
    h->SetValue("Software\\Nomra", "Gone", RegValue::Dword(1));
    h->SetValue("Software\\Old\\Deep", "v", RegValue::Dword(1));
    return h;
  };
  // The same body in three encodings. The s suffix on the byte-order mark makes it a std::string,
  // so that "+" can join it to the converted text.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"version 5", "Windows Registry Editor Version 5.00\r\n\r\n" + body},
      {"UTF-8 with BOM", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n" + body},
      {"UTF-16LE with BOM", "\xFF\xFE"s + Utf8ToUtf16LeBytes("Windows Registry Editor Version 5.00\r\n" + body)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegFileError error;
    auto file = RegFile::Parse(c.bytes, error);
    ASSERT_TRUE(file) << error.line << ": " << error.message;
    auto h = prepared();
    ASSERT_TRUE(file->ApplyTo(*h));
    EXPECT_EQ(Dump(*h), expected);
  }
}

// In a version 4 file the bytes 61,62,00,63,00,00 are the 8-bit strings "ab" and "c" plus the
// closing NUL, and the stored value must be the widened form.
TEST(RegFileTest, Version4StringBytesAreEightBitText) {
  auto h = Import("REGEDIT4\n[HKEY_CURRENT_USER\\k]\n"
                  "\"m\"=hex(7):61,62,00,63,00,00\n"
                  "\"e\"=hex(2):25,50,25,00\n"
                  "\"b\"=hex:61,00\n"
                  "\"t\"=\"caf\xC3\xA9\"\n"
                  "\"d\"=dword:00000010\n");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->QueryValue("k", "m"), RegValue::MultiString({"ab", "c"}));
  // Four bytes in the file become eight: "%", "P", "%" and the terminator each grow to one 16-bit
  // unit.
  EXPECT_EQ(h->QueryValue("k", "e"), (RegValue{RegType::ExpandString, "%\0P\0%\0\0\0"s}));
  // Plain hex is binary data, so its two bytes stay as they are, even in a version 4 file.
  EXPECT_EQ(h->QueryValue("k", "b"), RegValue::Binary("a\0"s));
  EXPECT_EQ(h->QueryValue("k", "t"), RegValue::String("caf\xC3\xA9"));
  EXPECT_EQ(h->QueryValue("k", "d"), RegValue::Dword(16));
}

TEST(RegFileTest, MalformedLinesAreReportedWithTheirNumber) {
  const std::string v5 = "Windows Registry Editor Version 5.00\n";
  // Some inputs fail in a less obvious place. In "v="x" the second quote closes the name as v=, so
  // the parser meets x where it wants "=". In "x\" the last quote is escaped and the string never
  // closes. A single byte after the UTF-16LE mark is half a unit, hence "odd number".
  struct Case {
    std::string text;
    int line;
    const char* message;  // a part of it
  } cases[] = {
      {"", 1, "expected \"REGEDIT4\""},
      {"REGEDIT5\n[HKEY_CURRENT_USER\\a]\n", 1, "expected \"REGEDIT4\""},
      {"\xFE\xFF\0W"s, 1, "big-endian"},
      {"\xFF\xFE\x57"s, 1, "odd number"},
      {v5 + "\n\n\"a\"=\"x\"\n", 4, "before any key"},
      {v5 + "[HKEY_LOCAL_MACHINE\\Software]\n", 2, "only HKEY_CURRENT_USER"},
      {v5 + "[HKEY_CURRENT_USER\\a\n", 2, "closing \"]\""},
      {v5 + "[HKEY_CURRENT_USER\\a\\\\b]\n", 2, "empty key name"},
      {v5 + "[HKEY_CURRENT_USER\\]\n", 2, "empty key name"},
      {v5 + "[-HKEY_CURRENT_USER]\n", 2, "cannot be deleted"},
      {v5 + "[]\n", 2, "without a key"},
      {v5 + "[-HKEY_CURRENT_USER\\a]\n\"v\"=\"x\"\n", 3, "being deleted"},
      {v5 + "[HKEY_CURRENT_USER\\a]\nv=\"x\"\n", 3, "expected a key line"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"\"x\"\n", 3, "expected \"=\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v=\"x\"\n", 3, "expected \"=\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\n", 3, "closing quote"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\\\"\n", 3, "closing quote"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\\n\"\n", 3, "unknown escape"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\" y\n", 3, "after the string"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:\n", 3, "1 to 8 hex digits"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:123456789\n", 3, "1 to 8 hex digits"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=dword:12g4\n", 3, "1 to 8 hex digits"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:1,2x\n", 3, "malformed hex byte \"2x\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,,02\n", 3, "malformed hex byte \"\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,02,\n", 3, "end with a comma"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:123\n", 3, "malformed hex byte"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex(b):00\n", 3, "hex(b) is not supported"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex(7:00\n", 3, "hex type number"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hexx:00\n", 3, "expected \":\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=sz:abc\n", 3, "unknown value data"},
      // The error names the line where a continued value begins.
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n  02,\\\n  zz\n", 3, "malformed hex byte \"zz\""},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n", 3, "continuation"},
      {v5 + "[HKEY_CURRENT_USER\\a]\n\"ok\"=\"x\"\n\"v\"=\"caf\xE9\"\n", 4, "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RegFileError error;
    EXPECT_FALSE(RegFile::Parse(c.text, error));
    EXPECT_EQ(error.line, c.line);
    // Only a fragment has to match, so wording around it can change without breaking the table.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

// Fails every write of the value named "fail".
class FailingHive final : public testing::ForwardingRegistryHive {
 public:
  using ForwardingRegistryHive::ForwardingRegistryHive;
  bool SetValue(std::string_view key, std::string_view name, const RegValue& value) override {
    return name != "fail" && ForwardingRegistryHive::SetValue(key, name, value);
  }
};

TEST(RegFileTest, AFailedWriteStoresNothingOfTheFile) {
  auto memory = MakeMemoryRegistryHive();
  FailingHive hive(*memory);
  hive.SetValue("keep", "v", RegValue::Dword(1));
  std::string before = Dump(hive);
  RegFileError error;
  auto file = RegFile::Parse(
      "REGEDIT4\n[-HKEY_CURRENT_USER\\keep]\n[HKEY_CURRENT_USER\\new]\n\"a\"=\"1\"\n\"fail\"=\"2\"\n", error);
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->ApplyTo(hive));
  EXPECT_EQ(Dump(hive), before);
}

}  // namespace
}  // namespace corvane
