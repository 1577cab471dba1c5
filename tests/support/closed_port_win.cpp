/*
 * Finds a loopback port with nothing listening on it, by binding a socket to a free port and
 * closing it again.
 */
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>

#include "test_files.h"

namespace testsupport {

int closed_port() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET socket_handle = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // The zeroed port asks the system to choose one; getsockname reads back which.
  bind(socket_handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(socket_handle, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(socket_handle);
  return ntohs(address.sin_port);
}

}  // namespace testsupport
