/*
 * Turns a RAS error code into a sentence of advice by searching a constant table from the top.
 * Codes without a row give nullptr, which leaves the caller with the plain error line alone. The
 * code keeps no state, and the returned text belongs to the table, so callers neither free nor
 * change it.
 */
#include "connection/RasErrorAdvice.h"

#include "platform/remote/RasErrors.h"
#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

// text must not be null in a row: the caller could not tell that from a code without advice.
struct Advice {
  std::uint32_t code;
  const char* text;
};

// The first matching row wins, so a second row for the same code would never be reached; otherwise
// the order is free. The mobile codes from kRasErrSimPinRequired to kRasErrRoamingNotAllowed are
// tested as an unbroken range in which each has a text of its own, so a code added between them
// needs a new row with its own wording. Several texts are split into adjacent literals that the
// language joins without a gap, so a piece that ends between two words must keep its trailing
// space. Some texts name places in the interface, such as "Options, Device", and must follow if
// those are renamed.
constexpr Advice kAdvice[] = {
    {kRasErrLineBusy,
     CORVANE_TRANSLATE_NOOP("corvane", "The line is busy. Try again later, or choose another access point.")},
    {kRasErrNoAnswer, CORVANE_TRANSLATE_NOOP("corvane",
                                             "Nobody answered at the access point. Try again later, or choose another "
                                             "access point.")},
    {kRasErrNoCarrier, CORVANE_TRANSLATE_NOOP("corvane",
                                              "The call was answered, but no modem answered it. Try again, or choose "
                                              "another access point.")},
    {kRasErrNoDialtone,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "There is no dial tone. Check that the phone cable is plugged in, and "
                            "whether this line needs a prefix for an outside line (Dial Properties).")},
    {kRasErrAuthenticationFailure,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "Check the user name, the domain and the password under Options, User "
                            "Info; the password must match in capitals and small letters.")},
    {kRasErrNoDialinPermission,
     CORVANE_TRANSLATE_NOOP("corvane", "Your account may not dial in. Ask your provider's support to allow it.")},
    {kRasErrDeviceNotReady,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem does not answer. Check that it is plugged in and switched on, "
                            "or choose another device (Options, Device).")},
    {kRasErrUnrecognizedResponse,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem gave an answer the dialer does not understand. Switch the modem "
                            "off and on, or choose another device (Options, Device).")},
    {kRasErrPortNotAvailable,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem is in use by another program, or it is not there. Close the "
                            "other program, or choose another device (Options, Device).")},
    {kRasErrServerNotResponding,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The VPN server did not accept the connection. Try again later; if it "
                            "keeps happening, ask your provider's support.")},
    {kRasErrPppTimeout, CORVANE_TRANSLATE_NOOP("corvane",
                                               "The access point answered, but the connection could not be set up. Try "
                                               "again, or choose another access point.")},
    {kRasErrSimPinRequired,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The SIM asks for its PIN. Enter the PIN under Options, User Info, and connect again.")},
    {kRasErrSimPinWrong,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The SIM refused the PIN. Enter the right PIN under Options, User Info; after three wrong "
                            "PINs the SIM asks for its PUK.")},
    {kRasErrSimPukRequired,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The SIM is locked and asks for its PUK. Unlock it with the PUK from your mobile operator "
                            "(in a phone, for example), then connect again.")},
    {kRasErrSimNotReady,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The SIM is missing or not ready. Check that it sits the right way in the modem, wait a "
                            "moment, and connect again.")},
    {kRasErrRegistrationDenied,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The mobile network refused this SIM. Ask your mobile operator whether the SIM is active "
                            "and may be used in this country.")},
    {kRasErrNotRegistered,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem is not on a mobile network. Check that there is coverage here, or move to "
                            "another place, and connect again.")},
    {kRasErrNetworkSearchTimeout,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem found no mobile network it may use within a minute. Move to a place with "
                            "better coverage, or try again later.")},
    {kRasErrRoamingNotAllowed,
     CORVANE_TRANSLATE_NOOP("corvane",
                            "The modem is on another operator's network (roaming), and roaming is not allowed. Roaming "
                            "may cost extra; to connect anyway, allow it under Options, Connection.")},
};

}  // namespace

// Codes are compared for equality, with no ranges or fallback. kRasErrNoAnswer, for example, fails
// on the busy row, matches the next one and returns its text.
const char* RasErrorAdvice(std::uint32_t code) {
  for (const Advice& a : kAdvice) {
    // The pointer stays valid for the whole run, because the table and its literals have static
    // storage.
    if (a.code == code) return a.text;
  }
  // Callers must test for this before building a string from the result, since a std::string may
  // not be constructed from a null pointer.
  return nullptr;
}

}  // namespace corvane
