#pragma once
// The TCP client of ServiceModule: one connection at a time, its receive loop feeding the
// module's RecvMessage on the socket thread, sends, disconnect and close (see TcpClient).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ServiceModule/StateObject.h"

namespace ormek {

class ServiceModule;
class TcpClient;

class ServiceModuleTcpComp : public ModelCompBase<ServiceModule> {
public:
    static constexpr int timeout = 500;           // send time-out, milliseconds
    static constexpr int recvBufferSize = 131072; // bytes read per receive
    static constexpr int maxPackage = 65536;      // largest acceptable packet

    ServiceModuleTcpComp();
    ~ServiceModuleTcpComp() override;

    void Load(ModelBase* module, const Args& agr) override;
    // "连接服务器 Close", the connection (if any) ended with a disconnect notice, then the base
    // close. Nothing reaches the module from the socket thread afterwards.
    void Close() override;

    // True when the attempt started (or a connection exists, which only repeats the notice).
    bool Connect(const std::string& ip, int32_t port);
    // Throws SocketException (10057) when not connected.
    void Disconnect(bool IsNotice);
    void SocketSend(const std::vector<uint8_t>& data, int32_t offset, int32_t size);

    // Drops the client without notices (the module is going away).
    void Shutdown();

    bool IsConnect() const;
    std::shared_ptr<StateObject> state() const;
    // Bytes of an incomplete packet carried over between receives.
    size_t BackupSize() const;

private:
    std::unique_ptr<TcpClient> client_;
};

} // namespace ormek
