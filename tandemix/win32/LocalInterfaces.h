// What discovery needs to know of this computer: its IPv4 interfaces and its name.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

#include "tandemix/core/DiscoveryName.h"
#include "tandemix/core/Ipv4Subnets.h"

// The interfaces Winsock lists for the socket's family (IPv4); empty when it cannot say.
std::vector<Ipv4Interface> ListIpv4Interfaces(SOCKET socket);

// The computer's DNS host name (the name Windows shows as the computer name), or its NetBIOS
// name where that cannot be had, as bytes of the system code page; empty when neither can.
std::string ComputerName();

// The size of a character of the system code page from its first byte.
CharacterSize SystemCodePageCharacters();
