#pragma once

// The RAS error codes this system reports or tells apart, in one place: the
// services' results, what a call fails with, and what the dialer and the
// agent compare against. Their names are connection/RasErrorNames.h's.

#include <cstdint>

namespace corvane {

inline constexpr std::uint32_t kRasErrorBase = 600;  // the first code of the range (no error of its own)
inline constexpr std::uint32_t kRasErrorLast = 756;  // the last code of the range

inline constexpr std::uint32_t kRasErrInvalidPortHandle = 601;
inline constexpr std::uint32_t kRasErrBufferTooSmall = 603;
inline constexpr std::uint32_t kRasErrDeviceDoesNotExist = 608;
inline constexpr std::uint32_t kRasErrDeviceTypeDoesNotExist = 609;
inline constexpr std::uint32_t kRasErrPortDisconnected = 619;
inline constexpr std::uint32_t kRasErrCannotFindPhonebookEntry = 623;
inline constexpr std::uint32_t kRasErrCannotWritePhonebook = 624;
inline constexpr std::uint32_t kRasErrRemoteDisconnection = 629;
inline constexpr std::uint32_t kRasErrUserDisconnection = 631;
inline constexpr std::uint32_t kRasErrInvalidSize = 632;
inline constexpr std::uint32_t kRasErrPortNotAvailable = 633;
inline constexpr std::uint32_t kRasErrNoDialinPermission = 649;
inline constexpr std::uint32_t kRasErrServerNotResponding = 650;
inline constexpr std::uint32_t kRasErrUnrecognizedResponse = 652;
inline constexpr std::uint32_t kRasErrFileCouldNotBeOpened = 657;
inline constexpr std::uint32_t kRasErrDeviceNameNotFound = 659;
inline constexpr std::uint32_t kRasErrDeviceNotReady = 666;
inline constexpr std::uint32_t kRasErrNoConnection = 668;
inline constexpr std::uint32_t kRasErrLineBusy = 676;
inline constexpr std::uint32_t kRasErrNoAnswer = 678;
inline constexpr std::uint32_t kRasErrNoCarrier = 679;
inline constexpr std::uint32_t kRasErrNoDialtone = 680;
inline constexpr std::uint32_t kRasErrAuthenticationFailure = 691;
inline constexpr std::uint32_t kRasErrRasmanCannotInitialize = 711;
inline constexpr std::uint32_t kRasErrPppTimeout = 718;
inline constexpr std::uint32_t kRasErrPppLoopbackDetected = 737;
inline constexpr std::uint32_t kRasErrBadPhoneNumber = 749;
// The link was ended after its idle time without traffic.
inline constexpr std::uint32_t kRasErrIdleDisconnected = 828;

// This system's own codes, 900 and up (a range the platform leaves unused),
// for what a real modem answers and the platform's codes do not tell apart,
// and for the SIM and network of a mobile line, which the platform's codes
// do not know.
inline constexpr std::uint32_t kRasOwnErrorBase = 900;
// The modem refuses to dial the number again for now: "BLACKLISTED" (too
// many failed calls to it).
inline constexpr std::uint32_t kRasErrNumberBlacklisted = 900;
// The modem holds the call back for a while: "DELAYED" (a waiting time
// after failed calls to the number).
inline constexpr std::uint32_t kRasErrDialDelayed = 901;
// A mobile line's SIM and network, each found before the dial:
// the SIM asks for its PIN and none is stored ("SIM PIN"),
inline constexpr std::uint32_t kRasErrSimPinRequired = 902;
// the SIM refused the PIN given (never retried: its tries are the user's),
inline constexpr std::uint32_t kRasErrSimPinWrong = 903;
// the SIM asks for its PUK (too many wrong PINs),
inline constexpr std::uint32_t kRasErrSimPukRequired = 904;
// no SIM, or a SIM that answers no query (not inserted, failure, busy),
inline constexpr std::uint32_t kRasErrSimNotReady = 905;
// the network refused the registration (+CREG/+CEREG 3),
inline constexpr std::uint32_t kRasErrRegistrationDenied = 906;
// the modem is not registered and not searching (+CREG/+CEREG 0 or 4),
inline constexpr std::uint32_t kRasErrNotRegistered = 907;
// still searching for a network when the wait ran out,
inline constexpr std::uint32_t kRasErrNetworkSearchTimeout = 908;
// registered as roaming (+CREG/+CEREG 5) while the user allows no roaming.
inline constexpr std::uint32_t kRasErrRoamingNotAllowed = 909;
inline constexpr std::uint32_t kRasOwnErrorLast = 909;

}  // namespace corvane
