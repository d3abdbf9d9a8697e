# The portable, I/O-free sources: shared by the runtime library and the fuzz build.
set(REMOTE_RPC_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RpcStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndpointPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ndr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pdu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerAssociation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientAssociation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteControlNdr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteControlServerStub.cpp)
