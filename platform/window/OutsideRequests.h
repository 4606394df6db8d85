#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/window/WindowMessages.h"

namespace corvane {

// Requests from other programs of the same user to a window, by the window's
// handle: a message number with its word and long parameters, delivered to
// the window as a sent message. Only user messages (kUserMessageBase and up)
// are accepted.
//
// Wire format (little-endian): request "CVRQ", message, word, long (16 bytes);
// reply "CVRP", status (0 delivered, 2 refused), the handler's result.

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

// Serves one accepted connection on the listening side: refuses a peer of
// another user and a message below kUserMessageBase, otherwise calls
// `deliver` (on the caller's thread) and answers with its result. Reads are
// bounded, so a silent peer cannot hold the window long. Returns what it did.
OutsideRequestResult ServeOutsideRequest(int connection,
                                         const std::function<std::int32_t(const WindowMessage&)>& deliver);

}  // namespace corvane
