#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/WindowMessages.h"

namespace corvane {

// Requests from other programs of the same user to a window, by the window's
// handle: a message number with its word and long parameters, delivered to
// the window as a sent message. Only the outside request
// (kOutsideRequestMessage) is accepted: every other message a window takes,
// its dial start and its progress notifications included, is its own.
//
// Wire format (little-endian): request "CVRQ", message, word, long (16 bytes);
// reply "CVRP", status (0 delivered, 2 refused), the handler's result.

// The one message other programs may send: the request to the Connection
// Status dialog, with a request code (word) and a state number (long).
inline constexpr std::uint32_t kOutsideRequestMessage = kUserMessageBase + 102;  // 1126

inline constexpr std::size_t kOutsideRequestSize = 16;
// The listening side reads one request within this time, in total.
inline constexpr int kOutsideRequestDeadlineMs = 2000;

enum class OutsideRequestResult {
  Delivered = 0,
  NoSuchWindow = 1,
  Refused = 2,
};

// The window's socket: <runtime folder>/window-<handle>.
std::filesystem::path WindowSocketPath(std::uint32_t handle);

// Sends one request and waits (bounded) for the window's answer. `result`,
// when given, receives the handler's result of a delivered request.
OutsideRequestResult SendOutsideRequest(std::uint32_t handle, const WindowMessage& message,
                                        std::int32_t* result = nullptr);

// The message of one request's bytes; nullopt when they are not a request
// or carry any message but kOutsideRequestMessage.
std::optional<WindowMessage> ParseOutsideRequest(const unsigned char (&bytes)[kOutsideRequestSize]);

// The answer's bytes.
std::string OutsideReplyBytes(OutsideRequestResult status, std::int32_t value);

// Serves one accepted connection with blocking reads, for a server on a
// thread of its own (a window uses OutsideRequestListener): refuses a peer
// of another user and any message but the outside request, otherwise calls
// `deliver` (on the caller's thread) and answers with its result. The request
// must arrive within kOutsideRequestDeadlineMs. Returns what it did.
OutsideRequestResult ServeOutsideRequest(int connection,
                                         const std::function<std::int32_t(const WindowMessage&)>& deliver);

}  // namespace corvane
