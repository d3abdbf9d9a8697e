// Name and address look-ups and the socket options both components use.
#include "tandemix/win32/SocketAddress.h"

#include "tandemix/core/PortText.h"

// Turns host and port texts into IPv4 addresses and network-order ports, reports this machine's
// name and first address, and sets the socket option both components apply. ResolveHost tries
// DottedHost before a blocking name lookup, and ResolvePort tries a TCP service name before a
// decimal number; each returns 0 or a Winsock error number and leaves its output untouched on
// failure.
bool DottedHost(const std::string& host, in_addr& address) {
  const unsigned long dotted = inet_addr(host.c_str());
  if (dotted == INADDR_NONE) return false;
  address.s_addr = dotted;
  return true;
}

int ResolveHost(const std::string& host, in_addr& address) {
  if (DottedHost(host, address)) return 0;
  const hostent* entry = gethostbyname(host.c_str());
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
    const int error = WSAGetLastError();
    // A failed lookup that leaves no error number still reports WSAHOST_NOT_FOUND, so 0 always
    // means an address was written.
    return error != 0 ? error : WSAHOST_NOT_FOUND;
  }
  address = *reinterpret_cast<const in_addr*>(entry->h_addr_list[0]);
  return 0;
}

int ResolvePort(const std::string& port, u_short& networkPort) {
  if (!port.empty()) {
    if (const servent* service = getservbyname(port.c_str(), "tcp")) {
      networkPort = service->s_port;
      return 0;
    }
  }
  const auto number = DecimalPort(port);
  if (!number) return WSAEINVAL;
  networkPort = htons(*number);
  return 0;
}

std::string DottedAddress(in_addr address) {
  const char* text = inet_ntoa(address);
  return text ? std::string(text) : std::string();
}

std::string LocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::string LocalAddress() {
  const std::string name = LocalHostName();
  if (name.empty()) return std::string();
  const hostent* entry = gethostbyname(name.c_str());
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) return std::string();
  return DottedAddress(*reinterpret_cast<const in_addr*>(entry->h_addr_list[0]));
}

int ApplySyncSocketOptions(SOCKET socket) {
  const BOOL inlined = TRUE;
  if (setsockopt(socket, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char*>(&inlined),
                 sizeof inlined) != 0) {
    return WSAGetLastError();
  }
  return 0;
}
