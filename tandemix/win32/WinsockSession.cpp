// Winsock start-up and clean-up, counted by Winsock itself across components.
#include "tandemix/win32/WinsockSession.h"

#include <winsock2.h>

WinsockSession::WinsockSession() {
  WSADATA data;
  error_ = WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockSession::~WinsockSession() {
  if (error_ == 0) WSACleanup();
}
