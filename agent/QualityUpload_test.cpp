#include "agent/QualityUpload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "agent/CodePageConverter.h"
#include "agent/testsupport/CaptureServer.h"
#include "platform/system/ManualClock.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::CaptureServer;
using corvane::testing::TempDir;

// 32 ASCII characters, and kRecordB has 11. Each becomes one byte in the body, which gives the
// literal Content-Length values below: 11, 32 and 32 + 11 = 43.
constexpr const char* kRecordA = "\"alice\",\"WIN_CE 4.20.1081 SP1\"\r\n";
constexpr const char* kRecordB = "\"bob\",\"x\"\r\n";

// The search restarts at the beginning after each replacement, so the loop ends only if `to` does
// not contain `from` and `from` is not empty. Port digits put in place of the PORT markers meet
// this.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

struct UploadCase {
  const char* name;
  const char* address;                  // PORT and PORT_PLUS_65536 stand for the server's port
  std::optional<std::string> dataFile;  // UTF-8; stored as UTF-16LE; nullopt: no file
  const char* response;
  UploadOutcome outcome;
  std::optional<std::string> request;   // nullopt: no connection arrives
  // False both when the upload removed the file and when there was none to begin with. A row with
  // true must also have a dataFile, because the test then dereferences it.
  bool fileKept;
};

// The status alone decides about the file: "garbage" is a line without a number and counts as
// Rejected, while a close without a single byte is NoResponse. A path that starts with two slashes
// goes out as "http:" plus that path, and with HTTP/1.1 where the other rows expect 1.0.
const UploadCase kCases[] = {
    {"HostPortPath", "127.0.0.1:PORT/servlet/SqmServlet", std::string(kRecordA) + kRecordB,
     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", UploadOutcome::Delivered,
     "POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: 43\r\n\r\n" + std::string(kRecordA) +
         kRecordB,
     false},
    {"HostAloneUsesDefaultPort", "127.0.0.1", std::string(kRecordB), "HTTP/1.0 200 OK\r\n\r\n",
     UploadOutcome::Delivered, "POST / HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB),
     false},
    {"PortZeroUsesDefaultPort", "127.0.0.1:0/p", std::string(kRecordB), "HTTP/1.0 200 OK\r\n\r\n",
     UploadOutcome::Delivered, "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB),
     false},
    {"PortTakenModulo65536", "127.0.0.1:PORT_PLUS_65536/p", std::string(kRecordB),
     "HTTP/1.0 200 OK\r\n\r\n", UploadOutcome::Delivered,
     "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB), false},
    {"HostNameResolved", "localhost:PORT/p", std::string(kRecordB), "HTTP/1.0 200 OK\r\n\r\n",
     UploadOutcome::Delivered, "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB),
     false},
    {"DoubleSlashIsTheAbsoluteForm", "127.0.0.1:PORT//sqm.example.net/servlet", std::string(kRecordB),
     "HTTP/1.1 200 OK\r\n\r\n", UploadOutcome::Delivered,
     "POST http://sqm.example.net/servlet HTTP/1.1\r\nContent-Length: 11\r\n\r\n" +
         std::string(kRecordB),
     false},
    {"EmptyFileSendsNoLengthNoBody", "127.0.0.1:PORT/p", std::string(), "HTTP/1.1 200 OK\r\n\r\n",
     UploadOutcome::Delivered, "POST /p HTTP/1.0\r\n\r\n", false},
    {"NotFoundKeepsTheFile", "127.0.0.1:PORT/p", std::string(kRecordB),
     "HTTP/1.0 404 Not Found\r\n\r\n", UploadOutcome::Rejected,
     "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB), true},
    {"StatusWithoutNumberKeepsTheFile", "127.0.0.1:PORT/p", std::string(kRecordB), "garbage\n",
     UploadOutcome::Rejected, "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB),
     true},
    {"ClosedWithoutAnswerKeepsTheFile", "127.0.0.1:PORT/p", std::string(kRecordB), "",
     UploadOutcome::NoResponse,
     "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB), true},
    {"NoDataFileNoRequest", "127.0.0.1:PORT/p", std::nullopt, "HTTP/1.0 200 OK\r\n\r\n",
     UploadOutcome::NoDataFile, std::nullopt, false},
    {"EmptyAddressNoRequest", "", std::string(kRecordB), "HTTP/1.0 200 OK\r\n\r\n",
     UploadOutcome::NoAddress, std::nullopt, true},
};

class UploadTable : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadTable, SendsExactBytesAndKeepsOrDeletes) {
  const UploadCase& c = GetParam();
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  // An empty string still creates a file, which is uploaded as a request without a body; nullopt
  // creates none and ends in NoDataFile.
  if (c.dataFile) dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(*c.dataFile));
  CaptureServer server(c.response);
  // The longer marker has to go first. PORT is also its prefix, so the other order would leave
  // "_PLUS_65536" behind the port number.
  std::string address = Replace(c.address, "PORT_PLUS_65536", std::to_string(server.Port() + 65536));
  address = Replace(address, "PORT", std::to_string(server.Port()));
  UploadSettings settings;
  // Rows with no port or port 0 reach the capture server only through this mapping; the built-in
  // default is 80.
  settings.defaultPort = server.Port();
  ManualClock clock;

  EXPECT_EQ(UploadDataFile({address}, dataFile, clock, settings), c.outcome);

  if (c.request) {
    ASSERT_TRUE(server.WaitForRequests(1));
    // The wait asks for one request; this line also rules out a second one.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], *c.request);
  } else {
    EXPECT_TRUE(server.Requests().empty());
  }
  EXPECT_EQ(std::filesystem::exists(dataFile), c.fileKept);
  if (c.fileKept) {
    // Existence alone would not show a file that was emptied or cut, so a kept file is compared
    // byte for byte.
    EXPECT_EQ(dir.Read("Thruput.dat"), Utf8ToUtf16LeBytes(*c.dataFile));
  }
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Agent, UploadTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Upload, RejectedRecordsGoOutAgainWithTheNextOne) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(kRecordA));
  CaptureServer server("HTTP/1.0 404 Not Found\r\n\r\n");
  const std::string address = Format("127.0.0.1:%u/servlet", server.Port());
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({address}, dataFile, clock, {}), UploadOutcome::Rejected);

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dataFile, bytes));
  // Stands in for the next report run: the new record goes behind the kept one, and the second
  // request must carry both in one body, oldest first.
  dir.Write("Thruput.dat", bytes + Utf8ToUtf16LeBytes(kRecordB));
  server.SetResponse("HTTP/1.1 200 OK\r\n\r\n");
  EXPECT_EQ(UploadDataFile({address}, dataFile, clock, {}), UploadOutcome::Delivered);

  ASSERT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(server.Requests()[1], "POST /servlet HTTP/1.0\r\nContent-Length: 43\r\n\r\n" +
                                      std::string(kRecordA) + kRecordB);
  EXPECT_FALSE(std::filesystem::exists(dataFile));
}

// What a writer killed inside its write left of a record is not sent.
TEST(Upload, ATornRecordAtTheEndIsNotSent) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  const std::string torn = Utf8ToUtf16LeBytes(kRecordB);
  // Leaves 19 of the second record's 22 bytes. The cut falls after the low byte of the carriage
  // return, so the file ends in half a UTF-16 unit as well as without a line end. Only the first
  // record's 32 characters may be announced and sent.
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(kRecordA) + torn.substr(0, torn.size() - 3));
  CaptureServer server;
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, {}),
            UploadOutcome::Delivered);
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests()[0],
            "POST /p HTTP/1.0\r\nContent-Length: 32\r\n\r\n" + std::string(kRecordA));
}

TEST(Upload, SilentServerTimesOutAndKeepsTheFile) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(kRecordB));
  CaptureServer server;
  server.SetSilent(true);
  UploadSettings settings;
  // 50 milliseconds in place of the default 90 seconds, so that the wait for the status line ends
  // quickly.
  settings.timeout = {0, 50000};
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings),
            UploadOutcome::NoResponse);
  EXPECT_EQ(dir.Read("Thruput.dat"), Utf8ToUtf16LeBytes(kRecordB));
  // The whole request had arrived, so the failure lies in waiting for the answer and not in
  // sending.
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests()[0], "POST /p HTTP/1.0\r\nContent-Length: 11\r\n\r\n" + std::string(kRecordB));
}

// Each wait is bounded by the connect limit, the whole exchange by that limit
// plus the request's bytes at the minimum rate. A servlet that answers one
// byte at a time outlives the limit of a small upload but not the allowance
// of a long backlog; one that sends header lines forever after its status
// line is dropped at the limit, its 200 standing.
TEST(Upload, TheWholeExchangeIsBoundedByAMinimumRate) {
  struct Case {
    const char* name;
    int records;
    int stepBytes;
    const char* endless;
    UploadOutcome outcome;
  } cases[] = {
      {"status line trickles, one record", 1, 1, "", UploadOutcome::TimedOut},
      {"status line trickles, long backlog", 1000, 1, "", UploadOutcome::Delivered},
      {"headers trickle forever", 1, 64, "X-Wait: 1\r\n", UploadOutcome::Delivered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto dataFile = dir / "Thruput.dat";
    std::string records;
    for (int i = 0; i < c.records; ++i) records += Format("\"user%04d\",\"WIN_CE 4.20.1081 \",\"-100\"\r\n", i);
    dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(records));
    CaptureServer server("HTTP/1.0 200 OK\r\n\r\n");
    server.SetTrickle(50, c.stepBytes, c.endless);  // 19 steps: about a second
    UploadSettings settings;
    settings.timeout = {0, 500000};
    settings.minimumBytesPerSecond = 8192;  // the 36 KB backlog gets 4.4 s more
    SystemClock clock;
    const std::uint64_t start = clock.SteadyMs();

    EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings), c.outcome);
    EXPECT_LT(clock.SteadyMs() - start, 10000u);
    EXPECT_EQ(std::filesystem::exists(dataFile), c.outcome != UploadOutcome::Delivered);
    if (c.outcome != UploadOutcome::Delivered) {
      EXPECT_EQ(dir.Read("Thruput.dat"), Utf8ToUtf16LeBytes(records));
    }
  }
}

TEST(Upload, RefusedConnectKeepsTheFile) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(kRecordB));
  std::uint16_t port;
  { CaptureServer closed; port = closed.Port(); }  // nothing listens there any more
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", port)}, dataFile, clock, {}),
            UploadOutcome::NoConnection);
  EXPECT_TRUE(std::filesystem::exists(dataFile));
}

// Under a multi-byte code page the body is longer than the file's count of
// UTF-16 units; the announced length must be what is actually sent.
TEST(Upload, MultiByteCodePageAnnouncesTheBytesSent) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  const std::string record = "\"山田\",\"€\",\"😀\"\r\n";  // 16 UTF-16 units
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(record));
  CaptureServer server;
  UploadSettings settings;
  // Both kanji take two bytes here, and the emoji, a surrogate pair in the file, becomes one "?"
  // and not two. The body is 4 + 1 + 1 bytes of text plus 10 for quotes, commas and line end: 16
  // bytes.
  settings.oemCodePage = 932;
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings),
            UploadOutcome::Delivered);
  ASSERT_TRUE(server.WaitForRequests(1));
  // 山田 in CP932, the euro sign and the emoji, which it lacks, as "?".
  const std::string body = "\"\x8E\x52\x93\x63\",\"?\",\"?\"\r\n";
  EXPECT_EQ(server.Requests()[0],
            Format("POST /p HTTP/1.0\r\nContent-Length: %zu\r\n\r\n", body.size()) + body);
}

// A character outside the basic plane stays one character when it straddles
// two 260-byte pieces of the body.
TEST(Upload, SurrogatePairAcrossPiecesStaysWhole) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  // 129 letters and the emoji's high surrogate make 130 units, exactly 260 bytes, so the low
  // surrogate opens the second piece. Converting each piece on its own would break the character.
  const std::string record = std::string(129, 'a') + "😀" + "z\r\n";
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(record));
  CaptureServer server;
  UploadSettings settings;
  // 65001 is UTF-8, so the body must equal `record` itself: 129 + 4 + 3 = 136 bytes.
  settings.oemCodePage = 65001;
  ManualClock clock;
  EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings),
            UploadOutcome::Delivered);
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests()[0],
            Format("POST /p HTTP/1.0\r\nContent-Length: %zu\r\n\r\n", record.size()) + record);
}

// The body as the handheld sends it: pieces of at most 260 bytes, each cut
// after its last whole UTF-16 unit and before a high surrogate, converted one
// by one.
std::string BodyInPieces(const std::string& fileBytes, unsigned codePage) {
  std::string body;
  const std::size_t units = fileBytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(fileBytes[2 * i]) |
                                 (static_cast<unsigned char>(fileBytes[2 * i + 1]) << 8));
  };
  for (std::size_t first = 0; first < units;) {
    std::size_t end = std::min(units, first + 130);
    if (end < units && end - first > 1 && unitAt(end - 1) >= 0xD800 && unitAt(end - 1) <= 0xDBFF) --end;
    std::u16string text;
    for (std::size_t i = first; i < end; ++i) text.push_back(unitAt(i));
    body += CodePageConverter::FromUtf8(Utf16ToUtf8(text), codePage).value_or("");
    first = end;
  }
  return body;
}

// The body converted in one pass is, byte for byte, the body sent in pieces:
// pairs and lone surrogates at every piece boundary, characters a code page
// lacks, and 10,000 records.
TEST(Upload, BodyInOnePassIsTheBodyInPieces) {
  const std::string pair = "\xF0\x9F\x98\x80";
  std::string mixed;
  for (int i = 0; i < 300; ++i) mixed += std::string(static_cast<std::size_t>(i % 7), 'a') + pair + "\"山\",\"é\"\r\n";
  std::string lone = Utf8ToUtf16LeBytes(std::string(129, 'a'));
  lone += std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6);  // two high surrogates, then a low one
  lone += std::string("\x00\xDE", 2) + Utf8ToUtf16LeBytes(std::string(126, 'b')) + std::string("\x3D\xD8", 2);
  lone += Utf8ToUtf16LeBytes("\r\n");
  std::string many;
  for (int i = 0; i < 10000; ++i) many += Format("\"user%d\",\"WIN_CE 4.20.0\",\"Nxr_CE 3.01\",\"\"\r\n", i);
  const struct {
    const char* name;
    std::string fileBytes;
  } files[] = {
      {"mixed", Utf8ToUtf16LeBytes(mixed)},
      {"lone surrogates", lone},
      {"10,000 records", Utf8ToUtf16LeBytes(many)},
  };
  for (const auto& file : files) {
    for (unsigned codePage : {437u, 850u, 932u, 1252u, 65001u}) {
      SCOPED_TRACE(Format("%s, code page %u", file.name, codePage));
      TempDir dir;
      const auto dataFile = dir.Write("Thruput.dat", file.fileBytes);
      CaptureServer server;
      UploadSettings settings;
      settings.oemCodePage = codePage;
      ManualClock clock;
      ASSERT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings),
                UploadOutcome::Delivered);
      ASSERT_TRUE(server.WaitForRequests(1));
      const std::string body = BodyInPieces(file.fileBytes, codePage);
      EXPECT_EQ(server.Requests()[0], Format("POST /p HTTP/1.0\r\nContent-Length: %zu\r\n\r\n", body.size()) + body);
    }
  }
}

TEST(Upload, ResponseLinesAndHeaders) {
  const std::string longLine(3000, 'x');
  CaptureServer server("HTTP/1.1 503 Busy\r\nX-Long: " + longLine +
                       "\r\nContent-Length: 17\r\n\r\nbody");
  const std::string address = Format("127.0.0.1:%u/p", server.Port());
  UploadSettings settings;

  auto connection = OpenPostRequest(address, 0, settings);
  ASSERT_NE(connection, nullptr);
  // The overlong header counts as one line. Its unread rest must not be taken for further lines,
  // or the count would exceed 4.
  EXPECT_EQ(ReadResponseHeaders(*connection), 4);  // status, two headers, the empty line
  EXPECT_EQ(connection->status, 503);
  // Taken from the header as announced; the body that follows has just 4 bytes.
  EXPECT_EQ(connection->responseContentLength, 17);
  CloseConnection(std::move(connection));

  // The first exchange has consumed its response, so reading line by line needs a new connection.
  connection = OpenPostRequest(address, 0, settings);
  ASSERT_NE(connection, nullptr);
  ResponseLine first = ReadResponseLine(*connection);
  EXPECT_EQ(first.text, "HTTP/1.1 503 Busy");
  EXPECT_EQ(first.bytesReceived, 19u);
  ResponseLine longOne = ReadResponseLine(*connection);
  // Counts what was taken off the socket, 3010 bytes with the line end, even though `text` is cut.
  EXPECT_EQ(longOne.bytesReceived, 8u + 3000u + 2u);
  EXPECT_EQ(longOne.text, "X-Long: " + std::string(259 - 8, 'x'));  // at most 259 characters
  CloseConnection(std::move(connection));
}

TEST(Upload, AddressChoiceSpreadsOverTheAddresses) {
  // 2026-12-18 10:30:15: t = ((((2026*365 + 12*30 + 18)*24 + 10)*60 + 30 + 22541824)*60) + 15
  // in 32-bit arithmetic.
  SystemTime at{2026, 12, 5, 18, 10, 30, 15, 0};
  // Unsigned arithmetic gives the 32-bit wrap without signed overflow. Here t ends up as
  // 852633015, so the index is 1 of 2 and 3 of 7. The third field of SystemTime, the weekday,
  // plays no part.
  std::uint32_t t = (2026u * 365 + 12 * 30 + 18) * 24 + 10;
  t = (t * 60 + 30 + 22541824u) * 60 + 15;
  const auto signedT = static_cast<std::int32_t>(t);
  EXPECT_EQ(ChooseServletIndex(at, 2), static_cast<std::size_t>(t % 2));
  EXPECT_EQ(ChooseServletIndex(at, 7), static_cast<std::size_t>(((signedT % 7) + 7) % 7));
  SystemTime next = at;
  next.second = 16;
  // One second more adds 1 to t, which flips the index between two addresses.
  EXPECT_NE(ChooseServletIndex(at, 2), ChooseServletIndex(next, 2));
  EXPECT_EQ(ChooseServletIndex(at, 1), 0u);

  // A date whose t is negative as a signed number still picks a valid index.
  SystemTime negative{2100, 1, 5, 1, 0, 0, 0, 0};
  // t is 3156278400, or -1138688896 when read as signed. The signed remainder by 3 is -1, which
  // becomes index 2; the unsigned value would give 0, so this date tells the two readings apart.
  std::uint32_t tn = (2100u * 365 + 30 + 1) * 24;
  tn = (tn * 60 + 22541824u) * 60;
  ASSERT_LT(static_cast<std::int32_t>(tn), 0);
  EXPECT_EQ(ChooseServletIndex(negative, 3),
            static_cast<std::size_t>(((static_cast<std::int32_t>(tn) % 3) + 3) % 3));
}

TEST(Upload, ChosenAddressIsTheOneUsed) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  dir.Write("Thruput.dat", Utf8ToUtf16LeBytes(kRecordB));
  CaptureServer server;
  const std::string good = Format("127.0.0.1:%u/good", server.Port());
  const SystemTime at{2026, 12, 5, 18, 10, 30, 15, 0};
  std::vector<std::string> addresses = {"", ""};
  // The other entry stays empty, so choosing it would return NoAddress instead of Delivered.
  addresses[ChooseServletIndex(at, 2)] = good;
  // File times count 100-nanosecond steps, so 5000 is half a millisecond and leaves the second,
  // and with it the index, unchanged.
  ManualClock clock(ToFileTime(at) + 5000);  // sub-millisecond part ignored
  EXPECT_EQ(UploadDataFile(addresses, dataFile, clock, {}), UploadOutcome::Delivered);
}

}  // namespace
}  // namespace corvane
