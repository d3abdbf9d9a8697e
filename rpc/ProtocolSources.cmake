# The portable, I/O-free sources: shared by the runtime library and the fuzz build.
set(RPC_PROTOCOL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/protocol/RpcStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/EndpointPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Ndr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Pdu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/ServerAssociation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/ClientAssociation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/RemoteControlNdr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/RemoteControlServerStub.cpp)
