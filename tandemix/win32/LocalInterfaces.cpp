// This computer's interfaces and name, from Winsock and the system.
#include "tandemix/win32/LocalInterfaces.h"

#include <ws2tcpip.h>
#include <windows.h>

namespace {

// One INTERFACE_INFO per address; far more than any computer has.
constexpr int kMostInterfaces = 64;

// Converts from network byte order so that addresses and masks can be compared and masked as plain
// integers.
uint32_t HostOrder(const sockaddr_in& address) { return ntohl(address.sin_addr.s_addr); }

// The count comes from the UTF-8 lead byte: 0xF0 and above gives 4, 0xE0 gives 3, 0xC0 gives 2,
// and anything lower gives 1. Continuation bytes are counted as 1.
size_t Utf8Size(unsigned char first) {
  return first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
}

}  // namespace

std::vector<Ipv4Interface> ListIpv4Interfaces(SOCKET socket) {
  // Fixed room for 64 entries; when the call fails for any reason, the result is an empty list.
  std::vector<INTERFACE_INFO> listed(kMostInterfaces);
  DWORD bytes = 0;
  if (WSAIoctl(socket, SIO_GET_INTERFACE_LIST, nullptr, 0, listed.data(),
               static_cast<DWORD>(listed.size() * sizeof(INTERFACE_INFO)), &bytes, nullptr,
               nullptr) != 0) {
    return {};
  }
  std::vector<Ipv4Interface> interfaces;
  // The byte count returned says how many entries were actually filled.
  for (size_t i = 0; i < bytes / sizeof(INTERFACE_INFO); ++i) {
    const INTERFACE_INFO& info = listed[i];
    if (info.iiAddress.Address.sa_family != AF_INET) continue;
    Ipv4Interface item;
    item.address = HostOrder(info.iiAddress.AddressIn);
    item.mask = HostOrder(info.iiNetmask.AddressIn);
    item.up = (info.iiFlags & IFF_UP) != 0;
    item.loopback = (info.iiFlags & IFF_LOOPBACK) != 0;
    interfaces.push_back(item);
  }
  return interfaces;
}

std::string ComputerName() {
  char name[256] = {};
  DWORD size = sizeof name;
  // The DNS host name is tried first; if it fails or comes back empty, the NetBIOS name is used.
  // size excludes the terminator.
  if (GetComputerNameExA(ComputerNameDnsHostname, name, &size) && size > 0) {
    return std::string(name, size);
  }
  size = sizeof name;
  if (GetComputerNameA(name, &size)) return std::string(name, size);
  return std::string();
}

CharacterSize SystemCodePageCharacters() {
  const UINT codePage = GetACP();
  // On a UTF-8 code page the lead-byte sizes are used. On any other code page a byte is 2 only
  // when it is a double-byte lead byte there, and single-byte code pages give 1 for every byte.
  if (codePage == CP_UTF8) return Utf8Size;
  return [codePage](unsigned char first) -> size_t {
    return IsDBCSLeadByteEx(codePage, first) ? 2 : 1;
  };
}
