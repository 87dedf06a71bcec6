// The one failure every account call reports: a message to show or log and a status. 0 means
// the server could not be reached or its answer could not be read, which callers show as being
// offline; -1 a local failure outside any exchange; anything else the HTTP status of a refusal
// (or one the caller chose for a refusal it found itself, such as 502 for an oversized answer).
#pragma once

#include <stdexcept>
#include <string>

namespace cloud {

class CloudError : public std::runtime_error {
 public:
  explicit CloudError(const std::string& message, int status = 0) : std::runtime_error(message), status_(status) {}

  int status() const noexcept { return status_; }
  bool offline() const noexcept { return status_ == 0; }

 private:
  int status_;
};

}  // namespace cloud
