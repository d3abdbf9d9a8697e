// Socket component states and how an asynchronous connect moves the client between them.
#pragma once

enum TSocketState {
  ssClosed = 0,
  ssOpen = 1,        // server: listening; client: connected
  ssConnecting = 2,  // client only
  ssClosing = 3,
};

inline constexpr int kErrorWouldBlock = 10035;  // a non-blocking connect has started

// What the client does after one step of a connect: its new state and which event it fires.
struct ConnectStep {
  TSocketState state;
  enum Event { kNone, kConnect, kError } event;
};

// After the connect call itself (0 or 10035 when it started, another number when it failed
// at once, including a port text that names no port and a socket that cannot be made).
ConnectStep AfterConnectCall(int error);

// After a step taken once Open has returned for a host name: its lookup (0 or the lookup's
// error number) and the connect call made with the address found. A failure there is reported
// as a failed connect is, and leaves the client connecting until it is closed.
ConnectStep AfterLookupStep(int error);

// After the connect notification: connected, or a failure that leaves the client connecting
// until it is closed.
ConnectStep AfterConnectResult(int error);
