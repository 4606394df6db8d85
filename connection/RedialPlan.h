#pragma once

#include <cstdint>
#include <vector>

#include "phonebook/PopRecord.h"

namespace corvane {

class QualityFigures;

// The dial attempts of one call with "SmartRedial" on: which access point
// each attempt dials, and whether a failure is worth another attempt.
//
// The access points come in this order: the ones the user selected, in the
// order given; then, when quality figures are present, the other access
// points of the phonebook in the first one's country, with its media, of its
// city (region and city) or its area code, best ranked first
// (QualityFigures::Rank). After the last one the order starts again at the
// first, so a single access point is simply dialled again.
//
// A mobile plan's access point (MEDIA "MOBILE", mobile/MobilePlanBook.h) has
// its operator's name as region and city and no area code, so its fallbacks
// are the same operator's other plans (APNs) of the phonebook given, which
// for a mobile call is the plan book's Pops(); the figures find a plan by its
// POP id ("MCCMNC:APN") as they find an access point.
//
// A sequence has 1 + "RedialAttempts" attempts (a negative count is 0). A
// reconnect after a drop starts a sequence of its own at the access point
// that was connected.
class RedialPlan {
 public:
  // Line errors (busy 676, a voice answer 677, no answer 678, no carrier
  // 679, no dial tone 680), device errors (630, 633, 651, 652, 660, 666,
  // 692) and the dial timeout (638). A refused login (691, 5), a number the
  // modem refuses for now (blacklisted 900, delayed 901: the next attempt
  // would be refused too), or any other error is never redialled.
  static bool IsRedialable(std::uint32_t error);
  // What a mobile plan's attempt is redialled after, that is the next APN
  // tried: the network's side of the call. No carrier after the dial (679:
  // the network set up no data call for the APN), no answer (678), the dial
  // timeout (638), the link's negotiation timing out or unanswered (718, 650,
  // 721), the network ending the link before it was up (629), and the APN's
  // login refused (691, 5: the next APN may need none). Never the device's
  // errors (a missing or failed modem is no better on another APN), the
  // SIM's and the registration's (902 to 909: every APN would meet them, and
  // a PIN is never retried), or any other error.
  static bool IsMobileRedialable(std::uint32_t error);
  // Whether a failure of the current attempt with `error` is worth the next
  // one: IsMobileRedialable for a mobile plan's access point, IsRedialable
  // for any other.
  bool Redials(std::uint32_t error) const;

  // `selected` must not be empty; `phonebook` (may be null) and `figures`
  // (may be null) are read here only.
  RedialPlan(const std::vector<const PopRecord*>& selected, const std::vector<PopRecord>* phonebook,
             const QualityFigures* figures, int redialAttempts);

  const PopRecord* Current() const { return order_[position_]; }
  // 0 for the first attempt of the sequence.
  int Attempt() const { return attempt_; }
  int Attempts() const { return attempts_; }
  bool HasNext() const { return attempt_ + 1 < attempts_; }
  // To the next attempt and its access point; only while HasNext().
  void Next();
  // A fresh sequence whose first attempt dials the current access point.
  void Restart();

  const std::vector<const PopRecord*>& Order() const { return order_; }

 private:
  std::vector<const PopRecord*> order_;
  std::size_t position_ = 0;
  int attempt_ = 0;
  int attempts_ = 1;
};

}  // namespace corvane
