/*
 * Turns an access point and a dialing location into the text to dial. SetLocation stores the
 * location's calling code and four patterns; ComposeDialString compares the access point with that
 * state to pick a pattern, and Translate fills the pattern with the access point's fields.
 * SetLocation has to succeed first: until then the patterns are empty, and a composed string holds
 * no number, just the prefix and call-waiting code.
 */
#include "dialing/DialRules.h"

#include <optional>

#include "phonebook/Phonebook.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

namespace {
constexpr std::string_view kNoTapiCodePattern = "FG";
constexpr std::string_view kPhsPattern = "0FG";
}  // namespace

DialRules::DialRules(const Phonebook& phonebook, const DeviceRoot& root,
                     MessageBoxService& messages, CountryRuleTable& countryRules)
    : phonebook_(phonebook), messages_(messages), countryRules_(countryRules) {
  LoadAreaCodeRules(areaCodeRules_, root.Map(kAreaCodeRulesFile));
  LoadCountryRules(countryRules_, root.Map(kCountryRulesFile));
}

DialRules::~DialRules() = default;

void DialRules::SetLocation(std::string_view countryCode, std::string_view areaCode) {
  const CountryEntry* country = phonebook_.FindCountryByCode(countryCode);
  if (!country) return;
  locationCountry_ = countryCode;
  locationAreaCode_ = areaCode;
  tapiCountryCode_ = country->tapiCountryCode;
  // Returning here skips the area-code lookup below, so "FG" stays the same-area pattern whatever
  // the area-code file holds.
  if (tapiCountryCode_ == 0) {
    callingCode_ = 0;
    sameAreaRule_ = longDistanceRule_ = internationalRule_ = allCityRule_ = kNoTapiCodePattern;
    return;
  }
  if (std::optional<CountryDialRule> rule = FindCountryRule(countryRules_, tapiCountryCode_)) {
    callingCode_ = rule->callingCode;
    sameAreaRule_ = rule->sameAreaRule;
    longDistanceRule_ = rule->longDistanceRule;
    internationalRule_ = rule->internationalRule;
    allCityRule_ = rule->allCityRule;
  } else {
    messages_.Show(TrFormat(
        CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)"),
        tapiCountryCode_));
  }
  // Has to follow the copying of the country rule, which would otherwise overwrite what this
  // lookup puts into sameAreaRule_.
  FindAreaCodeRule(areaCodeRules_, locationCountry_, locationAreaCode_, sameAreaRule_);
}

void DialRules::SetAreaCode(std::string_view areaCode) { locationAreaCode_ = areaCode; }

bool DialRules::DomesticCall(const PopRecord& pop) {
  const CountryEntry* country = phonebook_.FindCountryByCode(pop.COUNTRY());
  if (!country) return true;
  std::optional<CountryDialRule> rule = FindCountryRule(countryRules_, country->tapiCountryCode);
  if (!rule) {
    messages_.Show(TrFormat(
        CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Unable to get dialing rules for TAPI country code %d (DomesticCall)"),
        country->tapiCountryCode));
    return true;
  }
  // Calling codes are compared, not countries: two countries that share calling code 1 are
  // domestic to each other, while 81 seen from 1 is international.
  return rule->callingCode == callingCode_;
}

// Each field brings its own leading space, so "011EFG" with calling code 81, area code 3 and
// number 5551234 gives "011 81 3 5551234", and "G" alone gives " 5551234".
std::string DialRules::Translate(const PopRecord& pop, std::string_view pattern,
                                 std::string_view extra) {
  std::string result;
  for (char c : pattern) {
    switch (c) {
      case 'E': {
        const CountryEntry* country = phonebook_.FindCountryByCode(pop.COUNTRY());
        if (!country) {
          messages_.Show(
              TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Unable to get country TAPI code for %s (Translate)"),
                       std::string(pop.COUNTRY()).c_str()));
          return result;
        }
        std::optional<CountryDialRule> rule =
            FindCountryRule(countryRules_, country->tapiCountryCode);
        if (!rule) {
          messages_.Show(
              TrFormat(CORVANE_TRANSLATE_NOOP(
                           "corvane", "ERROR: Unable to get dialing rules for TAPI country code %d (Translate)"),
                       country->tapiCountryCode));
          // Leaves the switch, not the loop: the rest of the pattern is still expanded, unlike the
          // return above for an unknown country.
          break;
        }
        result += Format(" %d", rule->callingCode);
        break;
      }
      case 'F':
      case 'I':
        result.append(" ").append(pop.AREA_CODE());
        break;
      case 'G':
        result.append(" ").append(pop.PHONE_NUMBER());
        break;
      case 'H':
        result.append(" ").append(extra);
        break;
      default:
        result += c;
        break;
    }
  }
  return result;
}

bool IsPhsAccessPoint(std::string_view locationCountry, const PopRecord& pop) {
  return locationCountry == "JP" && pop.CITY().find("PHS") != std::string_view::npos;
}

std::string DialRules::ComposeDialString(const PopRecord& pop, std::string_view dialPrefix,
                                         int areaRule, std::string_view callWaiting,
                                         std::string& numberPart, std::string* displayCopy) {
  std::string dialString;
  if (IsPhsAccessPoint(locationCountry_, pop)) {
    dialString = Translate(pop, kPhsPattern, {});
    // Assigned here but appended in the other branch, so a caller that wants just this number
    // there passes an empty numberPart.
    numberPart = dialString;
  } else {
    // With prefix "9", code "*70," and pattern "G" the result is "9, *70,  5551234"; the second
    // space before the number comes from Translate.
    if (!dialPrefix.empty()) dialString.append(dialPrefix).append(", ");
    if (!callWaiting.empty()) dialString.append(callWaiting).append(" ");

    const std::string* pattern = nullptr;
    static const std::string kAreaCodePattern = "FG";
    static const std::string kOnePlusAreaCodePattern = "1FG";
    // The order decides: an all-city number abroad still takes the international pattern, and an
    // all-city number at home ignores the area codes.
    if (!DomesticCall(pop)) {
      pattern = &internationalRule_;
    } else if (pop.ALL_CITY() != 0) {
      pattern = &allCityRule_;
    } else if (locationAreaCode_ != pop.AREA_CODE()) {
      pattern = &longDistanceRule_;
    } else if (callingCode_ == 1) {
      // For area code 212 and number 5551234, 1 gives " 212 5551234" and 2 gives "1 212 5551234".
      // Another value leaves the pattern null, which adds nothing to the dial string.
      switch (areaRule) {
        case 0: pattern = &sameAreaRule_; break;
        case 1: pattern = &kAreaCodePattern; break;
        case 2: pattern = &kOnePlusAreaCodePattern; break;
        default: break;
      }
    } else {
      pattern = &sameAreaRule_;
    }
    std::string translated = pattern ? Translate(pop, *pattern, {}) : std::string();
    dialString += translated;
    numberPart += translated;
  }
  if (displayCopy) *displayCopy = dialString;
  return dialString;
}

}  // namespace corvane
