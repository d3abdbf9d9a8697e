// Host and port texts turned into addresses, this machine's name and address, socket options.
#pragma once

#include <winsock2.h>

#include <string>

// A dotted address; false for any other text.
bool DottedHost(const std::string& host, in_addr& address);

// A dotted address, or else the first address a name lookup gives. 0 or the error number.
// The lookup may take as long as the name server does: never on the window thread.
int ResolveHost(const std::string& host, in_addr& address);

// A TCP service name, or else a decimal number; the port in network byte order.
// 0 or the error number (10022 for text that is neither).
int ResolvePort(const std::string& port, u_short& networkPort);

std::string DottedAddress(in_addr address);

// This machine's host name; empty when it cannot be had.
std::string LocalHostName();

// The first address of this machine's host name, dotted; empty when the lookup fails. Wine
// answers the machine's own name from its interfaces, not from a name server; callers keep the
// answer all the same (LocalAddressCache).
std::string LocalAddress();

// Out-of-band data received inline. 0 or the error number.
// The 1460-byte receive and send buffers are the components' own: each receive reads at most
// 1460 bytes and each send offers at most 1460. The system's socket buffers keep their
// defaults: shrunk to 1460 on loopback, whose segments are far larger, the receiver stops
// reopening its window and every stall lasts until the sender's next window probe.
int ApplySyncSocketOptions(SOCKET socket);
