// This machine's address as the window shows it and the roles compare and send it.
#pragma once

#include <functional>
#include <string>
#include <utility>

// Looked up when it takes on a new meaning (at start, when the server role changes, when the
// user connects) and kept in between: a name lookup on every refresh of the window, chat line
// or popup would hold the window for as long as a slow name server takes.
class LocalAddressCache {
 public:
  using LookUp = std::function<std::string()>;
  explicit LocalAddressCache(LookUp lookUp) : lookUp_(std::move(lookUp)) {}

  // As last looked up; empty before the first lookup or when it failed.
  const std::string& Address() const { return address_; }

  const std::string& Refresh() {
    address_ = lookUp_();
    return address_;
  }

 private:
  LookUp lookUp_;
  std::string address_;
};
