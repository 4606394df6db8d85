/*
 * Reads a service provider database in XML into countries with their operators, networks, APNs and
 * CDMA data, and merges a second such set into the first. Load checks the file, reads its bytes
 * and hands them to Parse, which runs a Reader over them. Expat calls the Reader's static
 * handlers; these fill one country, operator, APN and CDMA record at a time, and each record moves
 * into its parent when its element closes. The first refusal ends the parse, so a caller gets a
 * whole result or an error text. Parsing and merging both leave the countries sorted by code.
 */
#include "mobile/MobileProviders.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Blank text has to leave here, since the length below would otherwise be worked out from npos.
  // For " a b\n" first is 1 and last is 3, which gives the three characters "a b".
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

// Two ASCII letters, lower-cased; empty when `code` is not that.
std::string CountryCode(std::string_view code) {
  if (code.size() != 2) return {};
  // Lower-casing comes before the range check, so "DE" passes as "de", while "d1" fails in the
  // loop.
  std::string out = AsciiLower(code);
  for (char c : out) {
    if (c < 'a' || c > 'z') return {};
  }
  return out;
}

// The element whose text is being gathered.
enum class Leaf {
  kNone,
  kCountryName,
  kOperatorName,
  kApnName,
  kApnUsername,
  kApnPassword,
  kApnDns,
  kCdmaName,
  kCdmaUsername,
  kCdmaPassword,
  kCdmaDns,
};

// Which <name> an object holds: a name without xml:lang outranks one with it,
// and the first of a rank stays.
struct NamedSlot {
  int rank = 0;  // 0 none, 1 one with xml:lang, 2 one without

  void Offer(std::string& into, std::string text, bool hasLang) {
    const int offered = hasLang ? 1 : 2;
    // A name with xml:lang (1) gives way to a later one without (2); a second one without stops
    // here, as 2 <= 2.
    if (offered <= rank) return;
    into = std::move(text);
    rank = offered;
  }
};

// Tracks its place in the document with three members: path_ for the known elements open, leaf_
// for a text element being gathered, and skipDepth_ for a subtree being ignored. One Reader serves
// one document, since Parse moves the result out and the parser is not reset.
class Reader {
 public:
  Reader() : parser_(XML_ParserCreate(nullptr)) {}
  ~Reader() {
    if (parser_) XML_ParserFree(parser_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::optional<MobileProviders> Parse(std::string_view xml, std::string& error) {
    if (!parser_) {
      error = "the XML parser cannot start";
      return std::nullopt;
    }
    // The handlers are static functions; this pointer is how they get back to the object.
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::OnStart, &Reader::OnEnd);
    XML_SetCharacterDataHandler(parser_, &Reader::OnText);
    XML_SetEntityDeclHandler(parser_, &Reader::OnEntityDecl);
    // XML_Parse takes an int length.
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t at = 0;
    // The body runs once even for empty input, so that expat sees the end of the document and
    // reports the missing root. An input of 2.5 MiB goes in as 1, 1 and 0.5 MiB, with `last` true
    // for the third piece only.
    do {
      const std::size_t n = std::min(kChunk, xml.size() - at);
      const bool last = at + n == xml.size();
      if (XML_Parse(parser_, xml.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        // Stopping the parser from a handler also makes XML_Parse fail. The reason given by Refuse
        // is then already set, and expat's general one must not replace it.
        if (error_.empty()) Refuse(XML_ErrorString(XML_GetErrorCode(parser_)));
        error = error_;
        return std::nullopt;
      }
      at += n;
    } while (at < xml.size());
    // A refusal counts even if XML_Parse itself reported success.
    if (!error_.empty()) {
      error = error_;
      return std::nullopt;
    }
    // Sorted only now, because byCode_ holds positions in this vector while the parse runs.
    std::stable_sort(result_.countries.begin(), result_.countries.end(),
                     [](const MobileCountry& a, const MobileCountry& b) { return a.code < b.code; });
    return std::move(result_);
  }

 private:
  static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Reader*>(self)->Start(name, attributes);
  }
  static void OnEnd(void* self, const XML_Char* name) { static_cast<Reader*>(self)->End(name); }
  static void OnText(void* self, const XML_Char* text, int length) {
    auto* r = static_cast<Reader*>(self);
    // Expat may deliver one text in several pieces, hence the append. Text of an element nested in
    // a leaf is left out: "ab<b>x</b>cd" gathers "abcd".
    if (r->skipDepth_ == 0 && r->leaf_ != Leaf::kNone) r->text_.append(text, static_cast<std::size_t>(length));
  }
  // The database declares no entities; one that does is refused before it
  // can expand into more than the file holds.
  static void OnEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                           const XML_Char*, const XML_Char*) {
    static_cast<Reader*>(self)->Refuse("the file declares an entity");
  }

  void Refuse(std::string reason) {
    // Expat may still call some handlers after it is stopped, so the first reason is the one kept.
    if (!error_.empty()) return;
    // Expat counts columns from 0 and lines from 1; adding 1 makes both start at 1.
    error_ = Format("%lu:%lu: ", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_)),
                    static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser_) + 1)) +
             reason;
    XML_StopParser(parser_, XML_FALSE);
  }

  // The list alternates names and values and ends with a null name. `present` tells a missing
  // attribute from an empty one: <apn value=""> is accepted, <apn> is refused.
  static std::string_view Attribute(const XML_Char** attributes, std::string_view name, bool* present = nullptr) {
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
      if (name == a[0]) {
        if (present) *present = true;
        return a[1];
      }
    }
    if (present) *present = false;
    return {};
  }

  void StartLeaf(Leaf leaf, const XML_Char** attributes) {
    leaf_ = leaf;
    text_.clear();
    bool hasLang = false;
    Attribute(attributes, "xml:lang", &hasLang);
    leafHasLang_ = hasLang;
  }

  void Start(std::string_view name, const XML_Char** attributes) {
    if (!error_.empty()) return;
    // Elements inside a skipped one, or inside a leaf, are only counted, so that End can match
    // each closing tag to its opening one.
    if (skipDepth_ > 0 || leaf_ != Leaf::kNone) {
      ++skipDepth_;
      return;
    }
    const std::string_view parent = path_.empty() ? std::string_view() : std::string_view(path_.back());
    // Stays true for an element that only has to be on the path, such as <gsm>, whose branch is
    // empty. Without that branch its networks and APNs would be skipped as unknown.
    bool known = true;
    if (path_.empty()) {
      if (name != "serviceproviders")
        return Refuse("the root element is <" + std::string(name) + ">, not <serviceproviders>");
    } else if (parent == "serviceproviders" && name == "country") {
      const std::string code = CountryCode(Attribute(attributes, "code"));
      if (code.empty()) return Refuse("a <country> without a two-letter code");
      // Record and name slot start afresh together: a rank left over from the country before would
      // turn this one's name away.
      country_ = MobileCountry{.code = code};
      countryName_ = {};
    } else if (parent == "country" && name == "name") {
      StartLeaf(Leaf::kCountryName, attributes);
    } else if (parent == "country" && name == "provider") {
      operator_ = MobileOperator{.primary = Attribute(attributes, "primary") == "true"};
      operatorName_ = {};
    } else if (parent == "provider" && name == "name") {
      StartLeaf(Leaf::kOperatorName, attributes);
    } else if (parent == "provider" && name == "gsm") {
    } else if (parent == "provider" && name == "cdma") {
      cdma_ = MobileCdma{};
      cdmaName_ = {};
    } else if (parent == "gsm" && name == "network-id") {
      bool hasMcc = false;
      bool hasMnc = false;
      const std::string_view mcc = Attribute(attributes, "mcc", &hasMcc);
      const std::string_view mnc = Attribute(attributes, "mnc", &hasMnc);
      if (!hasMcc || !hasMnc) return Refuse("a <network-id> without mcc and mnc");
      operator_.networks.push_back({Trimmed(mcc), Trimmed(mnc)});
    } else if (parent == "gsm" && name == "apn") {
      bool hasValue = false;
      const std::string_view value = Attribute(attributes, "value", &hasValue);
      if (!hasValue) return Refuse("an <apn> without a value");
      apn_ = MobileApn{.apn = Trimmed(value)};
      apnName_ = {};
    } else if (parent == "apn") {
      if (name == "plan") {
        // These three carry their value in an attribute, so they go on the path like containers
        // and no text is gathered for them.
        apn_.plan = Trimmed(Attribute(attributes, "type"));
      } else if (name == "usage") {
        apn_.usage = Trimmed(Attribute(attributes, "type"));
      } else if (name == "authentication") {
        apn_.authentication = Trimmed(Attribute(attributes, "method"));
      } else if (name == "name") {
        StartLeaf(Leaf::kApnName, attributes);
      } else if (name == "username") {
        StartLeaf(Leaf::kApnUsername, attributes);
      } else if (name == "password") {
        StartLeaf(Leaf::kApnPassword, attributes);
      } else if (name == "dns") {
        StartLeaf(Leaf::kApnDns, attributes);
      } else {
        known = false;
      }
    } else if (parent == "cdma") {
      if (name == "name") {
        StartLeaf(Leaf::kCdmaName, attributes);
      } else if (name == "username") {
        StartLeaf(Leaf::kCdmaUsername, attributes);
      } else if (name == "password") {
        StartLeaf(Leaf::kCdmaPassword, attributes);
      } else if (name == "dns") {
        StartLeaf(Leaf::kCdmaDns, attributes);
      } else if (name == "sid") {
        const std::string sid = Trimmed(Attribute(attributes, "value"));
        // A blank sid is dropped, not refused.
        if (!sid.empty()) cdma_.sids.push_back(sid);
      } else {
        known = false;
      }
    } else {
      known = false;
    }
    if (!known) {
      // Opens the skipped subtree at depth 1; the closing tag of this same element brings it back
      // to 0.
      ++skipDepth_;
      return;
    }
    // A leaf is not on the path: its end is told by leaf_.
    if (leaf_ == Leaf::kNone) path_.emplace_back(name);
  }

  void EndLeaf() {
    std::string text = Trimmed(text_);
    text_.clear();
    switch (leaf_) {
      case Leaf::kCountryName: countryName_.Offer(country_.name, std::move(text), leafHasLang_); break;
      case Leaf::kOperatorName: operatorName_.Offer(operator_.name, std::move(text), leafHasLang_); break;
      case Leaf::kApnName: apnName_.Offer(apn_.name, std::move(text), leafHasLang_); break;
      // Credentials have no slot, so the last <username> or <password> of an APN stands, unlike
      // the names. Blank dns entries are dropped.
      case Leaf::kApnUsername: apn_.username = std::move(text); break;
      case Leaf::kApnPassword: apn_.password = std::move(text); break;
      case Leaf::kApnDns:
        if (!text.empty()) apn_.dns.push_back(std::move(text));
        break;
      case Leaf::kCdmaName: cdmaName_.Offer(cdma_.name, std::move(text), leafHasLang_); break;
      case Leaf::kCdmaUsername: cdma_.username = std::move(text); break;
      case Leaf::kCdmaPassword: cdma_.password = std::move(text); break;
      case Leaf::kCdmaDns:
        if (!text.empty()) cdma_.dns.push_back(std::move(text));
        break;
      case Leaf::kNone: break;
    }
    leaf_ = Leaf::kNone;
  }

  void End(std::string_view name) {
    if (!error_.empty()) return;
    // The checks mirror those in Start: skipped elements first, then a leaf, and only then an
    // element that is on the path.
    if (skipDepth_ > 0) {
      --skipDepth_;
      return;
    }
    if (leaf_ != Leaf::kNone) return EndLeaf();
    if (path_.empty()) return;
    // Popped first, so that back() is the parent of the element being closed, the same pair of
    // names that Start tested.
    path_.pop_back();
    const std::string_view parent = path_.empty() ? std::string_view() : std::string_view(path_.back());
    if (name == "apn" && parent == "gsm") {
      // Stored only now, when the child elements have filled it in. The next <apn> assigns a new
      // record over the moved-from one.
      operator_.apns.push_back(std::move(apn_));
    } else if (name == "cdma" && parent == "provider") {
      // A second <cdma> in the same provider replaces the first.
      operator_.cdma = std::move(cdma_);
    } else if (name == "provider" && parent == "country") {
      country_.operators.push_back(std::move(operator_));
    } else if (name == "country" && parent == "serviceproviders") {
      // The size before the push is the position the new country will take. With two <country
      // code="de"> elements, the second finds the first one's position and adds its operators
      // there.
      const auto [at, added] = byCode_.try_emplace(country_.code, result_.countries.size());
      if (added) {
        result_.countries.push_back(std::move(country_));
      } else {
        MobileCountry& first = result_.countries[at->second];
        if (first.name.empty()) first.name = std::move(country_.name);
        for (MobileOperator& op : country_.operators) first.operators.push_back(std::move(op));
      }
    }
  }

  XML_Parser parser_;
  MobileProviders result_;
  // Country code to position in result_.countries, valid until the final sort.
  std::map<std::string, std::size_t> byCode_;
  std::string error_;
  std::vector<std::string> path_;  // the known elements open, from the root
  int skipDepth_ = 0;              // > 0 inside an element that is skipped
  Leaf leaf_ = Leaf::kNone;
  bool leafHasLang_ = false;
  // The leaf's text as delivered; blanks at its ends go when the leaf closes.
  std::string text_;
  // The records being filled; each one's content counts only between its opening and closing tags.
  MobileCountry country_;
  MobileOperator operator_;
  MobileApn apn_;
  MobileCdma cdma_;
  NamedSlot countryName_, operatorName_, apnName_, cdmaName_;
};

}  // namespace

std::optional<MobileProviders> MobileProviders::Parse(std::string_view xml, std::string& error) {
  Reader reader;
  return reader.Parse(xml, error);
}

std::optional<MobileProviders> MobileProviders::Load(const fs::path& path, std::string& error) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // A missing path may show as an error code or only as a "not found" status, so both are checked
  // and both lead to a message.
  if (ec || !fs::exists(status)) {
    error = "cannot read " + path.string() + ": " +
            (ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message());
    return std::nullopt;
  }
  // Folders, pipes and devices stop here, since the steps below rely on a size known in advance.
  if (!fs::is_regular_file(status)) {
    error = path.string() + " is not a file";
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so the limit also bounds the memory used.
  if (size > kMaxFileBytes) {
    error = Format("%s is larger than %llu MiB", path.c_str(),
                   static_cast<unsigned long long>(kMaxFileBytes / (1024 * 1024)));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A file that shrank gives fewer bytes, which sets the end-of-file and fail bits but not bad().
  // It is then parsed as far as it was read.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that grew since is read as far as its size was.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::string reason;
  auto parsed = Parse(bytes, reason);
  // A reason with a position makes the usual "path:line:column: text".
  if (!parsed) error = path.string() + ":" + reason;
  return parsed;
}

// Where both sets have an operator, the bundle's version wins as a whole; operators and countries
// found only here stay as they are.
void MobileProviders::MergeBundle(const MobileProviders& bundle) {
  for (const MobileCountry& theirs : bundle.countries) {
    auto ours =
        std::find_if(countries.begin(), countries.end(), [&](const MobileCountry& c) { return c.code == theirs.code; });
    if (ours == countries.end()) {
      // A copy, because the bundle is const and the mark must be set on our side only.
      MobileCountry added = theirs;
      for (MobileOperator& op : added.operators) op.fromBundle = true;
      countries.push_back(std::move(added));
      // The push may have moved the vector's storage, so `ours` must not be used after it.
      continue;
    }
    if (ours->name.empty()) ours->name = theirs.name;
    for (const MobileOperator& op : theirs.operators) {
      MobileOperator taken = op;
      // PlansOf passes this mark on to each plan of the operator.
      taken.fromBundle = true;
      // Names compare without regard to case, so the bundle's "NETZ ONE" takes the place of "Netz
      // One" and keeps its position in the list.
      auto same = std::find_if(ours->operators.begin(), ours->operators.end(),
                               [&](const MobileOperator& o) { return EqualsNoCase(o.name, op.name); });
      if (same != ours->operators.end()) {
        *same = std::move(taken);
      } else {
        ours->operators.push_back(std::move(taken));
      }
    }
  }
  // Countries taken from the bundle were added at the end, which broke the order by code.
  std::stable_sort(countries.begin(), countries.end(),
                   [](const MobileCountry& a, const MobileCountry& b) { return a.code < b.code; });
}

const MobileCountry* MobileProviders::FindCountry(std::string_view code) const {
  // The code is normalised as in the parser, so "DE" finds "de", and anything but two letters
  // finds nothing. The pointer returned leads into `countries` and does not outlive a change to
  // that vector, such as a merge.
  const std::string wanted = CountryCode(code);
  if (wanted.empty()) return nullptr;
  for (const MobileCountry& c : countries) {
    if (c.code == wanted) return &c;
  }
  return nullptr;
}

}  // namespace corvane
