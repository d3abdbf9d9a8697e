// This computer's IPv4 interfaces as discovery sees them: the subnets whose queries a server
// answers and the broadcast addresses a finder asks. Addresses in host byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ipv4Interface {
  uint32_t address = 0;
  uint32_t mask = 0;
  bool up = true;
  bool loopback = false;
};

struct Ipv4Subnet {
  uint32_t network = 0;
  uint32_t mask = 0;
};

// The subnets of the interfaces that are up and have an address; a mask of 0.0.0.0 would take
// in every address there is and counts as none.
std::vector<Ipv4Subnet> LocalSubnets(const std::vector<Ipv4Interface>& interfaces);

// Whether an answer may go to this address: a host of one of the subnets, neither its
// network nor its broadcast address (an answer there would reach every host), and never an
// unspecified, multicast or limited broadcast address.
bool IsAnswerableSource(uint32_t source, const std::vector<Ipv4Subnet>& subnets);

// The subnet-directed broadcast address of every interface that is up, not loopback and has
// room for hosts (a prefix of 30 bits or less), each once, in the interfaces' order.
std::vector<uint32_t> BroadcastTargets(const std::vector<Ipv4Interface>& interfaces);

std::string DottedQuad(uint32_t address);
