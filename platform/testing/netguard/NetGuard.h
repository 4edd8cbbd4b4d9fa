// The tests' guard against the world: a library every test program links and preloads into the
// programs it starts. A connection (or a datagram) to an address outside this machine fails at
// once, as an unreachable network would, and is written down in the file that
// ORVANTIDE_TEST_NETWORK_LOG names, one line each, so that the test that made it fails
// (cmake/TestMain.cpp) however deep in a child process the attempt was. Loopback addresses and
// local sockets pass.
#pragma once

#include <cstddef>

extern "C" {
// How many attempts the log holds so far (0 when there is no log); the test main's listener
// compares it before and after each test.
std::size_t orvantideNetGuardAttempts();
}
