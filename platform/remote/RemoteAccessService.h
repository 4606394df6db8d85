#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/remote/RasRecords.h"

namespace corvane {

// Posts a window message to the window that follows a dial-up call:
// kRasDialEventMessage with the state as word and the error as long parameter
// (for example a WindowMessagePort's Post).
using RasPostMessage =
    std::function<void(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)>;

// A tunnel's progress: (state, error).
using RasDialCallback = std::function<void(std::uint32_t state, std::uint32_t error)>;

// Where a dial's progress goes: a window, or else a callback. Either is
// called later from the owner's event loop, never from inside Dial.
struct RasNotifier {
  RasPostMessage window;
  RasDialCallback callback;
};

// Gives a dial's progress to where `notifier` says: its window, else its
// callback, else nowhere.
inline void NotifyRasEvent(const RasNotifier& notifier, std::uint32_t state, std::uint32_t error) {
  if (notifier.window) notifier.window(kRasDialEventMessage, state, static_cast<std::int32_t>(error));
  else if (notifier.callback) notifier.callback(state, error);
}

// The platform's remote access service on the system phonebook. Every
// operation is synchronous and returns 0 or a RAS error code (600 and up).
// Record size fields must hold their documented values (else
// kRasErrInvalidSize).
class RemoteAccessService {
 public:
  virtual ~RemoteAccessService() = default;

  // Starts dialling the entry `params.entryName`; an empty phone number
  // dials the entry's own number, an empty password the stored one. On 0,
  // `handle` is the new connection; its progress follows through `notifier`
  // until kRascsConnected or a state with a non-zero error, after which a
  // failed connection is gone.
  virtual std::uint32_t Dial(const RasDialParams& params, const RasNotifier& notifier,
                             RasConnHandle& handle) = 0;

  // Ends the connection (and every tunnel over a dial-up one).
  virtual std::uint32_t HangUpConnection(RasConnHandle handle) = 0;

  // Stores the dial parameters of `params.entryName`. With `keepPassword`
  // the password is kept (protected) for later dials; without it a stored
  // password is forgotten.
  virtual std::uint32_t SetDialParams(const RasDialParams& params, bool keepPassword) = 0;

  // Reads an entry. `entry` null: only whether it exists (0, or
  // kRasErrCannotFindPhonebookEntry); `entrySize`, when given, receives
  // kRasEntrySize. `deviceInfo`, when given, is room of deviceInfo->size()
  // bytes for the stored device configuration: on 0 it begins with the
  // stored bytes and the rest is zero; `deviceInfoSize`, when given, receives
  // the stored length. Room smaller than the stored bytes gives
  // kRasErrBufferTooSmall (with the needed size in `deviceInfoSize`).
  virtual std::uint32_t GetEntryProperties(std::string_view entryName, RasEntry* entry,
                                           std::uint32_t* entrySize, std::string* deviceInfo,
                                           std::uint32_t* deviceInfoSize) = 0;

  // Creates or replaces an entry. `entrySize` must be kRasEntrySize.
  // `deviceInfo` empty: the entry keeps no device configuration.
  virtual std::uint32_t SetEntryProperties(std::string_view entryName, const RasEntry& entry,
                                           std::uint32_t entrySize, std::string_view deviceInfo) = 0;

  // Removes the entry and its dial parameters.
  virtual std::uint32_t DeleteEntry(std::string_view entryName) = 0;

  // The active connections of the device (every process's), in dial order,
  // into `room` (its first record's size field must be kRasConnSize).
  // `count` gets their number and `neededBytes` count * kRasConnSize; with
  // too little room kRasErrBufferTooSmall and nothing is written.
  virtual std::uint32_t EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                        std::uint32_t& count) = 0;

  // The connection's state (kRascsConnected, kRascsDisconnected after the
  // remote end dropped the line, or a dialling state), error, device type and
  // device name. kRasErrNoConnection when the handle is not an active connection.
  virtual std::uint32_t GetConnectStatus(RasConnHandle handle, RasConnStatus& status) = 0;

  // The bytes the connection's link has sent and received so far.
  // kRasErrNoConnection when the handle is not an active connection or the
  // service counts no traffic.
  virtual std::uint32_t GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) {
    (void)handle;
    (void)stats;
    return kRasErrNoConnection;
  }

  // What the modem of a mobile line last said of its network, for a
  // connection on such a line (while it dials and while it is up; refreshed
  // during the call when the line has a second port for status).
  // kRasErrNoConnection when the handle is not an active connection on a
  // mobile line or nothing was read yet.
  virtual std::uint32_t GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) {
    (void)handle;
    (void)status;
    return kRasErrNoConnection;
  }

  // The call's own log (CallTranscript's lines: the modem dialogue and the
  // link's messages), so far, of a connection this service dialled; kept
  // after its hang-up until taken, then forgotten. Empty when the service
  // keeps none or does not know the handle.
  virtual std::string TakeCallTranscript(RasConnHandle handle) {
    (void)handle;
    return {};
  }
};

}  // namespace corvane
