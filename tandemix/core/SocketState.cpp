// The client's connect state rules.
#include "tandemix/core/SocketState.h"

ConnectStep AfterConnectCall(int error) {
  if (error == 0 || error == kErrorWouldBlock) return {ssConnecting, ConnectStep::kNone};
  return {ssClosed, ConnectStep::kError};
}

ConnectStep AfterLookupStep(int error) {
  if (error == 0 || error == kErrorWouldBlock) return {ssConnecting, ConnectStep::kNone};
  return {ssConnecting, ConnectStep::kError};
}

ConnectStep AfterConnectResult(int error) {
  if (error == 0) return {ssOpen, ConnectStep::kConnect};
  // The program relies on this: its button keeps offering Disconnect until pressed.
  return {ssConnecting, ConnectStep::kError};
}
