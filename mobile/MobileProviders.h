#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/DeviceRoot.h"

namespace corvane {

// One GSM access point name of an operator (an <apn> of the database).
struct MobileApn {
  std::string apn;       // the value AT+CGDCONT sets
  std::string name;      // the plan's name for people; may be empty
  std::string plan;      // "prepaid", "postpaid" or empty
  std::string usage;     // "internet", "mms", "wap", ... or empty
  std::string username;  // for the link's authentication; may be empty
  std::string password;
  std::string authentication;  // "chap", "pap" or empty
  std::vector<std::string> dns;
};

// The CDMA data settings of an operator (its <cdma>).
struct MobileCdma {
  std::string name;
  std::string username;
  std::string password;
  std::vector<std::string> dns;
  std::vector<std::string> sids;  // AMPS/CDMA system ids
};

struct MobileNetworkId {
  std::string mcc;  // three digits as the file gives them
  std::string mnc;  // two or three digits
};

struct MobileOperator {
  std::string name;
  bool primary = false;     // the network's own operator rather than a reseller on it
  bool fromBundle = false;  // added or replaced by the provider's bundle
  std::vector<MobileNetworkId> networks;
  std::vector<MobileApn> apns;
  std::optional<MobileCdma> cdma;
};

struct MobileCountry {
  std::string code;  // two lower-case ASCII letters
  std::string name;
  std::vector<MobileOperator> operators;
};

// The mobile operators of the distribution's database
// ("serviceproviders.xml", format 2) and of a provider bundle's file in the
// same format.
//
// Of each country, provider and APN only the elements above are kept; other
// elements (MMS, USSD, voicemail, ...) and elements the format does not know
// are skipped with all they hold. A name is the first <name> without
// xml:lang, else the first one. Texts are trimmed of surrounding blanks and
// otherwise kept as the file gives them (control characters included: print
// them through TerminalText). A file is refused whole when it is not
// well-formed XML, its root is not <serviceproviders>, a <country> has no
// two-letter code, or it declares an entity.
class MobileProviders {
 public:
  // Where the distribution's package puts the database.
  static constexpr const char* kDatabasePath = "/usr/share/mobile-broadband-provider-info/serviceproviders.xml";
  static constexpr const char* kPackage = "mobile-broadband-provider-info";
  // The bundle's file of operators, in the device's program folder.
  static constexpr const char* kBundleFile = "\\Program Files\\Nomra\\mobile.xml";
  static constexpr const char* kBundleFileName = "mobile.xml";
  // No file of operators is larger.
  static constexpr std::uint64_t kMaxFileBytes = 16ull * 1024 * 1024;

  // The operators of `xml`; nullopt and "LINE:COLUMN: reason" in `error` for
  // a file refused as above.
  static std::optional<MobileProviders> Parse(std::string_view xml, std::string& error);
  // The operators of the file at `path`; nullopt and a one-line reason that
  // names the file in `error` when it is missing, unreadable, too large or
  // refused.
  static std::optional<MobileProviders> Load(const std::filesystem::path& path, std::string& error);

  static std::filesystem::path BundlePath(const DeviceRoot& root) { return root.Map(kBundleFile); }

  // Adds the bundle's operators: one whose name (without regard to ASCII
  // case) is an operator's of the same country replaces that operator whole,
  // another one is added after the country's operators, and a country the
  // database lacks is added. The operators taken are marked fromBundle.
  void MergeBundle(const MobileProviders& bundle);

  // The country of that code (without regard to ASCII case), or nullptr.
  const MobileCountry* FindCountry(std::string_view code) const;

  // Ordered by code. A code appears once: a country the file names again
  // adds its operators to the first one.
  std::vector<MobileCountry> countries;
};

}  // namespace corvane
