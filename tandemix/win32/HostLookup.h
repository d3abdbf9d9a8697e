// Host names looked up on a thread of their own, each answer posted to a window.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

class HostLookup {
 public:
  // 0 and the name's first address, or the lookup's error number.
  using Resolve = std::function<int(const std::string& name, in_addr& address)>;
  struct Answer {
    int error;
    in_addr address;
  };

  // Answers are posted to the window as the message, with the request's number in wParam.
  HostLookup(HWND window, UINT message, Resolve resolve);
  // Does not wait: a lookup still running ends on its own and posts nothing.
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // Starts looking the name up; returns the request's number (never 0). One lookup runs at a
  // time, and a request still waiting for it is replaced by the newer one: a slow name server
  // holds one thread and one waiting name, however often the user asks. Without a thread to be
  // had the request is answered, through the window, with 10055 (no buffer space).
  unsigned Start(const std::string& name);

  // Forgets every request made so far: no answer of theirs is posted.
  void Cancel();

  // The answer to the request whose number was posted; false for any request but the newest,
  // or when it was taken already.
  bool Take(unsigned request, Answer& answer);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
};
