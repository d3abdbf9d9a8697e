// The endpoint of ncacn_ip_tcp: a TCP port written in decimal.
#pragma once

#include <cstdint>
#include <string>

namespace rpc {

// True for decimal digits naming a port 1..65535, which it stores in port.
bool ParseEndpointPort(const std::string& text, uint16_t& port);

}  // namespace rpc
