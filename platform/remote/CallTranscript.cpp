/*
 * Collects a call's log lines in memory within a fixed bound. Sent, Received, Note and the output
 * methods each add their prefix and hand whole lines to Add, which fills head_ first and then lets
 * tail_ roll forward. Output parks an unfinished line in pending_ until its end arrives. Add takes
 * mutex_ itself, so callers must have released it.
 */
#include "platform/remote/CallTranscript.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace corvane {

std::string CallTranscript::Masked(std::string_view command) {
  // The search runs on an upper-case copy of equal length, so positions fit the original: in
  // "at+cpin=1" the name is at 2, "=" at 7, and 8 characters are kept.
  std::string upper(command);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (std::string_view secret : {"+CPIN", "+CLCK", "+CPWD"}) {
    const std::size_t at = upper.find(secret);
    if (at == std::string::npos) continue;
    // A query ("+CPIN?") or a test ("+CPIN=?") carries no secret.
    const std::string_view rest = std::string_view(upper).substr(at + secret.size());
    if (rest == "?" || rest == "=?") return std::string(command);
    const std::size_t equals = upper.find('=', at);
    const std::size_t keep = equals == std::string::npos ? at + secret.size() : equals + 1;
    return std::string(command.substr(0, keep)) + "...";
  }
  return std::string(command);
}

void CallTranscript::Sent(std::string_view command) { Add("> " + Masked(command)); }
void CallTranscript::Received(std::string_view line) { Add("< " + std::string(line)); }
void CallTranscript::Note(std::string_view text) { Add("-- " + std::string(text)); }

void CallTranscript::Output(std::string_view source, std::string_view bytes) {
  std::string prefix = std::string(source) + ": ";
  std::unique_lock<std::mutex> lock(mutex_);
  pending_.append(bytes);
  std::size_t nl;
  while ((nl = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The mutex is not recursive, so holding it into Add would deadlock.
    lock.unlock();
    Add(prefix + line);
    lock.lock();
  }
  // One line without an end cannot hold the bound off.
  if (pending_.size() > maxBytes_ / 4) {
    std::string line = std::exchange(pending_, {});
    lock.unlock();
    Add(prefix + line);
  }
}

void CallTranscript::EndOutput(std::string_view source) {
  std::string rest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rest = std::exchange(pending_, {});
  }
  if (!rest.empty()) Add(std::string(source) + ": " + rest);
}

void CallTranscript::Add(std::string line) {
  line += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t half = maxBytes_ / 2;
  // While tail_ holds lines, even a short line that would fit stays out of head_, which keeps the
  // order.
  if (tail_.empty() && head_.size() + line.size() <= half) {
    head_ += line;
    return;
  }
  tailBytes_ += line.size();
  tail_.push_back(std::move(line));
  // A line longer than half the bound is dropped at once and counted in leftOut_.
  while (tailBytes_ > half && !tail_.empty()) {
    tailBytes_ -= tail_.front().size();
    leftOut_ += tail_.front().size();
    tail_.pop_front();
  }
}

std::string CallTranscript::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text = head_;
  if (leftOut_ > 0) text += "-- " + std::to_string(leftOut_) + " bytes of the call's log left out\n";
  for (const std::string& line : tail_) text += line;
  return text;
}

}  // namespace corvane
