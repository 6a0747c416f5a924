// The socket calls of padlink-sim's server, one file for each socket layer: sim_socket_posix.cpp
// (POSIX sockets) and sim_socket_win32.cpp (Winsock). The server's loops are written once over
// them (sim_server.cpp, sim_server_client.cpp).
//
// A socket travels as an int: Winsock hands out socket handles as small kernel handle values.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>

namespace padlink::sim::sockets {

inline constexpr int kNoSocket = -1;

// Makes the layer ready for use; false with `error` set when it cannot be.
bool Start(std::string* error);
// getaddrinfo's failure `code` as text.
std::string ResolveError(int code);
// Why the last socket call failed.
std::string LastError();

// A socket for `address`, set up to listen on it alone; kNoSocket when there is none.
int OpenListener(const addrinfo& address);
bool BindAndListen(int fd, const addrinfo& address);
// The address `fd` is bound to.
sockaddr_storage LocalAddress(int fd);
// The client waiting on `listener`, made non-blocking and with small writes sent at once;
// kNoSocket when there was none after all.
int Accept(int listener);
void Close(int fd);

// Wait up to `ms` until `fd` can be read (a client accepted) or written; true when it can.
bool WaitReadable(int fd, int ms);
bool WaitWritable(int fd, int ms);
// Write or read without waiting: the bytes moved; 0 when the call is to be tried again (the
// buffer is full or empty, a signal came); -1 when the client has gone or failed.
int SendSome(int fd, const uint8_t* data, size_t n);
int ReceiveSome(int fd, uint8_t* buffer, size_t size);

}  // namespace padlink::sim::sockets
