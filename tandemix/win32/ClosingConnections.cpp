// Finishing graceful closes that had to wait for the connection to take the queued bytes.
#include "tandemix/win32/ClosingConnections.h"

namespace {
constexpr UINT_PTR kDeadlineTimer = 1;
}

ClosingConnections::~ClosingConnections() {
  if (!connections_.empty()) KillTimer(window_, kDeadlineTimer);
}

void ClosingConnections::Add(std::unique_ptr<TcpConnection> connection, DWORD deadlineMs) {
  // Closed, or failed: the destructor closes what is left.
  if (connection->TryClose() != TcpConnection::CloseResult::kPending) return;
  connections_.push_back({std::move(connection), GetTickCount(), deadlineMs});
  Rearm();
}

bool ClosingConnections::Handle(UINT message, SOCKET socket, WORD event) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    TcpConnection& connection = *it->connection;
    if (connection.Socket() != socket || connection.Message() != message) continue;
    if (event == FD_READ) {
      connection.DiscardInput();
    } else if (connection.TryClose() != TcpConnection::CloseResult::kPending) {
      // The far end may close its side and still read; a send that fails ends it all.
      connections_.erase(it);
      Rearm();
    }
    return true;
  }
  return false;
}

void ClosingConnections::Tick() {
  const DWORD now = GetTickCount();
  for (auto it = connections_.begin(); it != connections_.end();) {
    // Differences of tick counts stay right across the counter's wrap.
    if (now - it->since >= it->deadlineMs) {
      it->connection->Abort();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  Rearm();
}

void ClosingConnections::Rearm() {
  if (connections_.empty()) {
    KillTimer(window_, kDeadlineTimer);
    return;
  }
  const DWORD now = GetTickCount();
  DWORD nearest = MAXDWORD;
  for (const Closing& closing : connections_) {
    const DWORD passed = now - closing.since;
    const DWORD left = passed >= closing.deadlineMs ? 0 : closing.deadlineMs - passed;
    if (left < nearest) nearest = left;
  }
  SetTimer(window_, kDeadlineTimer, nearest > USER_TIMER_MINIMUM ? nearest : USER_TIMER_MINIMUM,
           nullptr);
}
