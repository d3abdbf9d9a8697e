// Descriptions of socket error numbers, as the error event gives them to the user.
#pragma once

#include <string>

// The conventional description of a socket error number from 10004 to 11004;
// "Unknown error" for any other number.
std::string SocketErrorText(int error);
