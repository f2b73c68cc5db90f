#pragma once
// The TCP client of LuaServiceModule: the same connection machinery as ServiceModuleTcpComp
// (TcpClient), its receive loop feeding the module's RecvMessage on the socket thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ServiceModule/StateObject.h"

namespace ormek {

class LuaServiceModule;
class TcpClient;

class LuaServiceModuleTcpComp : public ModelCompBase<LuaServiceModule> {
public:
    static constexpr int timeout = 500;
    static constexpr int recvBufferSize = 131072;
    static constexpr int maxPackage = 65536;

    LuaServiceModuleTcpComp();
    ~LuaServiceModuleTcpComp() override;

    void Load(ModelBase* module, const Args& agr) override;
    void Close() override;

    bool Connect(const std::string& ip, int32_t port);
    void Disconnect(bool IsNotice);
    void SocketSend(const std::vector<uint8_t>& data, int32_t offset, int32_t size);
    void Shutdown();
    bool IsConnect() const;
    std::shared_ptr<StateObject> state() const;

private:
    void MakeClient();
    std::unique_ptr<TcpClient> client_;
    int minPacket_ = 0;
};

} // namespace ormek
