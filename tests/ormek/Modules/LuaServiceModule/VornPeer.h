#pragma once
// Runs peers/vorn_peer.py as a child process (through the socket tests' peer runner) and reads
// what it prints. Every read is bounded, and the destructor ends a peer that is still running.
#include <string>

#include "tests/ormek/Modules/ServiceModule/SocketPeer.h"

namespace ormektest {

class VornPeer : public ormek::testing::SocketPeer {
public:
    explicit VornPeer(const std::string& steps)
        : SocketPeer("tests/ormek/Modules/LuaServiceModule/peers/vorn_peer.py", {}, steps) {}
};

} // namespace ormektest
