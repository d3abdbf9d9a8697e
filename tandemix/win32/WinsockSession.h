// Keeps Winsock 2 started for as long as a socket component exists.
#pragma once

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  // 0 when started, otherwise the start-up error number.
  int Error() const { return error_; }

 private:
  int error_;
};
