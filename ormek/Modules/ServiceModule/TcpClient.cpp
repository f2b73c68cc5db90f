/*
 * Runs one TCP connection at a time for an owner whose calls may come from other threads, while
 * the socket work happens on the socket thread. Connect makes a StateObject whose cBack and dBack
 * lead to Connected and Disconnected. Connected starts the receive loop, where OnRecv feeds the
 * PacketReceiver, asks whether to pause and starts the next receive. A failed receive or send ends
 * in Close, which goes through Disconnect and dBack to Disconnected. Pending completions share
 * Core, so it can outlive the TcpClient; IsUse and the identity of state and attempt tell late
 * ones that their connection is over.
 */
#include "ormek/Modules/ServiceModule/TcpClient.h"

#include <atomic>
#include <future>
#include <mutex>
#include <utility>

#include "engine/core/Debug.h"
#include "ormek/Modules/ServiceModule/HexDump.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/SocketWorker.h"

namespace ormek {

using engine::Debug;

struct TcpClient::Core : std::enable_shared_from_this<Core> {
    Core(Handler h, int minPacket) : handler(std::move(h)), receiver(minPacket) {}

    // Held while the owner's handler runs, so that detaching waits for a call in progress.
    std::recursive_mutex handlerMutex;
    Handler handler;

    // Guards state, attempt and isConnect. It is not recursive, so release it before calling the
    // handler, which may call IsConnect or Connect in turn.
    mutable std::mutex stateMutex;
    std::shared_ptr<StateObject> state;   // the connected attempt
    std::shared_ptr<StateObject> attempt; // the latest attempt, pending or connected
    // Set and cleared together with state under stateMutex, so a reader holding the lock never
    // sees one without the other.
    bool isConnect = false;

    // Lets one outside thread at a time wait for the socket thread to end a connection. A second
    // caller that had already picked the same connection then finds dBack cleared, so no second
    // notice goes out.
    std::recursive_mutex disconnectMutex;

    // Socket thread only.
    std::vector<uint8_t> recvBuffer;
    PacketReceiver receiver;
    // A copy of the receiver's leftover size, atomic because BackupSize reads it from other
    // threads while the receiver itself belongs to the socket thread.
    std::atomic<size_t> backupSize{0};

    int CallRecv(std::span<const uint8_t> data) {
        std::lock_guard lock(handlerMutex);
        if (!handler.RecvMessage) return int(data.size()); // detached: swallow quietly
        return handler.RecvMessage(data);
    }
    // Asks the handler whether to stop reading; RESUME restarts the receive of ST later.
    bool CallPause(const std::shared_ptr<StateObject>& st) {
        std::lock_guard lock(handlerMutex);
        if (!handler.PauseReceive) return false;
        // The resume function may be kept for long by the handler, so it holds Core weakly. It
        // checks the connection again on the socket thread, since that may have ended or been
        // replaced during the pause; reading for it then stays stopped.
        std::weak_ptr<Core> weak = weak_from_this();
        return handler.PauseReceive([weak, st] {
            SocketWorker::Get().Post([weak, st] {
                auto core = weak.lock();
                if (core && st->IsUse && core->IsCurrent(st)) core->StartReceive(st);
            });
        });
    }
    void NoteConnect() {
        std::lock_guard lock(handlerMutex);
        if (handler.NoteSocketConnect) handler.NoteSocketConnect();
    }
    void NoteDisconnect() {
        std::lock_guard lock(handlerMutex);
        if (handler.NoteSocketDisconnect) handler.NoteSocketDisconnect();
    }
    void Detach() {
        std::lock_guard lock(handlerMutex);
        handler = {};
    }

    // Compares the object, not just the flag: a late completion of an old connection must not act
    // on the newer one that has taken its place.
    bool IsCurrent(const std::shared_ptr<StateObject>& st) const {
        std::lock_guard lock(stateMutex);
        return isConnect && state == st;
    }

    static void CallBack(const std::shared_ptr<StateObject>& st, bool connected) {
        auto cb = connected ? st->cBack : st->dBack; // Dispose inside must not free it mid-call
        if (cb) cb(st);
    }

    // Socket thread: the connect has finished.
    void AsyncConnect(const std::shared_ptr<StateObject>& st, std::error_code ec, bool connected) {
        if (!st->IsUse) return; // abandoned for a newer attempt
        if (ec) {
            Debug::LogException(ec.message());
            // A failed attempt takes the same path as a lost connection, so the owner gets a
            // disconnect notice even though no connect notice came before it.
            CallBack(st, false);
        } else if (!connected) {
            Debug::LogException("Unable to connect to remote machine, Connect Failed!");
            CallBack(st, false);
        } else {
            CallBack(st, true);
        }
    }

    // cBack, socket thread.
    void Connected(const std::shared_ptr<StateObject>& st) {
        {
            std::lock_guard lock(stateMutex);
            if (attempt != st) { // a newer Connect has replaced this attempt
                st->Dispose();
                st->socket.Shutdown();
                return;
            }
            state = st;
            isConnect = true;
        }
        if (recvBuffer.empty()) recvBuffer.resize(recvBufferSize);
        // Bytes kept from an earlier connection belong to another stream.
        receiver.Reset();
        backupSize = 0;
        // The completion of this receive cannot run before this method returns, as both use the
        // socket thread. The connect notice below therefore comes before the first message of the
        // connection.
        StartReceive(st);
        NoteConnect();
    }

    // dBack, socket thread.
    void Disconnected(const std::shared_ptr<StateObject>& st) {
        {
            std::lock_guard lock(stateMutex);
            if (state && state != st) return; // a stale attempt
            state = nullptr;
            isConnect = false;
            if (attempt == st) attempt = nullptr;
        }
        // IsUse is false here after Disconnect(false), which is how that call ends the connection
        // without a notice. Dispose must come after this test because it clears IsUse too, and it
        // also clears dBack, so a repeated disconnect does nothing.
        if (st->IsUse) NoteDisconnect();
        st->Dispose();
    }

    // Socket thread: drops an attempt that a newer Connect replaced.
    void Abandon(const std::shared_ptr<StateObject>& st) {
        {
            std::lock_guard lock(stateMutex);
            if (state == st) { // it connected in the meantime
                state = nullptr;
                isConnect = false;
            }
        }
        st->Dispose();
        st->socket.Shutdown();
    }

    void StartReceive(const std::shared_ptr<StateObject>& st) {
        st->socket.AsyncReceive(
            recvBuffer.data(), recvBuffer.size(),
            [core = shared_from_this(), st](std::error_code ec, size_t bytes, bool peerClosed) {
                core->OnRecv(st, ec, bytes, peerClosed);
            });
    }

    // Socket thread: one receive has finished.
    void OnRecv(const std::shared_ptr<StateObject>& st, std::error_code ec, size_t bytes,
                bool peerClosed) {
        // A receive ended by our own disconnect arrives here after Dispose has cleared IsUse, so
        // its aborted error is neither logged nor treated as a new failure.
        if (!st->IsUse) return;
        try {
            if (ec) throw std::system_error(ec);
            const auto received =
                std::span<const uint8_t>(recvBuffer.data(), peerClosed ? 0 : bytes);
            const auto outcome = receiver.Feed(
                received, [this](std::span<const uint8_t> data) { return CallRecv(data); });
            backupSize = receiver.Backup().size();
            if (outcome == PacketReceiver::Outcome::Abnormal) {
                Debug::LogError("接收到异常消息包!" + HexDump(receiver.AbnormalData()));
                // On this thread Close runs to its end before returning, so state is already empty
                // and the IsCurrent test below keeps the loop from restarting.
                Close();
            }
            // A full queue stops the reading here: the peer's bytes wait in the socket buffers.
            if (IsCurrent(st) && !CallPause(st)) StartReceive(st);
        } catch (const std::exception& e) {
            Debug::LogException(e.what());
            receiver.Reset();
            backupSize = 0;
            Close();
        }
    }

    // Socket thread: a send has finished. A failed send leaves the stream cut inside a packet,
    // so the connection cannot go on: it is closed like one that failed to receive.
    void OnSend(const std::shared_ptr<StateObject>& st, std::error_code ec) {
        // Close acts on whichever connection is current, so a late failure from an older one must
        // be filtered out first. Aborted sends are the result of a close or of an earlier failed
        // send, which has its own report.
        if (!ec || TcpSocket::IsAborted(ec) || !st->IsUse || !IsCurrent(st)) return;
        Debug::LogException(ec.message());
        Close();
    }

    void Disconnect(bool IsNotice) {
        std::shared_ptr<StateObject> st;
        {
            std::lock_guard lock(stateMutex);
            // An attempt that is still connecting counts as not connected, so it cannot be ended
            // this way and the call throws.
            if (!isConnect || !state) throw SocketException::NotConnectedError();
            st = state;
        }
        auto& worker = SocketWorker::Get();
        if (worker.InWorkerThread()) {
            // The socket thread runs one completion at a time, so it needs no lock here; taking
            // it could wait for a caller that is itself waiting for this thread.
            if (!IsNotice) st->IsUse = false;
            st->socket.Shutdown();
            EndDisconnect(st);
            return;
        }
        std::lock_guard lock(disconnectMutex);
        if (!IsNotice) st->IsUse = false;
        std::promise<void> done;
        auto finished = done.get_future();
        worker.Post([self = shared_from_this(), st, &done] {
            st->socket.Shutdown();
            self->EndDisconnect(st);
            done.set_value();
        });
        finished.wait();
    }

    void EndDisconnect(const std::shared_ptr<StateObject>& st) {
        // An exception from the notice must stop here: the posted task in Disconnect still has to
        // reach done.set_value, or the waiting caller would never wake.
        try {
            CallBack(st, false);
        } catch (const std::exception& e) {
            Debug::LogException(e.what());
        }
    }

    void Close() {
        Debug::LogError("连接服务器 Close");
        bool connected;
        {
            std::lock_guard lock(stateMutex);
            connected = isConnect && state;
        }
        if (!connected) return;
        try {
            Disconnect(true);
        } catch (const SocketException&) {
            // Ended by another thread between the check and the call.
        }
    }
};

TcpClient::TcpClient(Handler handler, int minPacket)
    : core_(std::make_shared<Core>(std::move(handler), minPacket)) {}

// Detach comes first, so no handler call can start after it. The sockets are then closed on the
// socket thread through lambdas that hold only the StateObject. When connected, st and att are the
// same object and it is handled twice, which is harmless because Dispose and Shutdown can be
// repeated.
TcpClient::~TcpClient() {
    core_->Detach();
    std::shared_ptr<StateObject> st, att;
    {
        std::lock_guard lock(core_->stateMutex);
        st = std::exchange(core_->state, nullptr);
        att = std::exchange(core_->attempt, nullptr);
        core_->isConnect = false;
    }
    for (const auto& s : {st, att}) {
        if (!s) continue;
        s->IsUse = false;
        SocketWorker::Get().Dispatch([s] {
            s->Dispose();
            s->socket.Shutdown();
        });
    }
}

bool TcpClient::Connect(const std::string& ip, int port) {
    {
        std::unique_lock lock(core_->stateMutex);
        if (core_->isConnect) {
            // The notice runs on the calling thread and must go out unlocked, since a handler that
            // calls IsConnect would otherwise block on stateMutex.
            lock.unlock();
            core_->NoteConnect();
            return true;
        }
    }
    // Checked before the narrowing to uint16_t below: 65535 passes, while 65536 would wrap to 0. A
    // refused port leaves an earlier pending attempt untouched.
    if (port < 0 || port > 0xFFFF) {
        Debug::LogException("Specified argument was out of the range of valid values. "
                            "(Parameter 'port') " +
                            std::to_string(port));
        return false;
    }
    auto st = std::make_shared<StateObject>(timeout);
    std::string error;
    if (!st->socket.Open(timeout, error)) {
        Debug::LogException(error);
        return false;
    }
    // Core holds the StateObject and the StateObject holds these callbacks, so a strong pointer
    // here would form a cycle that keeps both alive.
    std::weak_ptr<Core> weak = core_;
    st->cBack = [weak](const std::shared_ptr<StateObject>& s) {
        if (auto core = weak.lock()) core->Connected(s);
    };
    st->dBack = [weak](const std::shared_ptr<StateObject>& s) {
        if (auto core = weak.lock()) core->Disconnected(s);
    };
    std::shared_ptr<StateObject> previous;
    {
        std::lock_guard lock(core_->stateMutex);
        previous = std::exchange(core_->attempt, st);
    }
    auto& worker = SocketWorker::Get();
    // Dispatched before the new connect, so the replaced attempt is closed first. It may have
    // connected since the check at the top; Abandon then clears state as well, without a notice.
    if (previous) worker.Dispatch([core = core_, previous] { core->Abandon(previous); });
    worker.Dispatch([core = core_, st, ip, port] {
        st->socket.AsyncConnect(ip, uint16_t(port), [core, st](std::error_code ec, bool connected) {
            core->AsyncConnect(st, ec, connected);
        });
    });
    return true;
}

void TcpClient::Disconnect(bool IsNotice) {
    core_->Disconnect(IsNotice);
}

void TcpClient::SocketSend(const std::vector<uint8_t>& data, int offset, int size) {
    std::shared_ptr<StateObject> st;
    {
        std::lock_guard lock(core_->stateMutex);
        if (core_->isConnect) st = core_->state;
    }
    if (!st) {
        core_->NoteDisconnect();
        return;
    }
    // The sum is taken as size_t so that two large ints cannot overflow. With 10 bytes of data,
    // offset 4 and size 8 give 12 and are refused, and the connection is closed as well.
    if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > data.size()) {
        Debug::LogException("SocketSend range " + std::to_string(offset) + "+" +
                            std::to_string(size) + " is outside " + std::to_string(data.size()) +
                            " bytes");
        core_->Close();
        return;
    }
    // The copy lets the caller reuse its buffer at once, as the write may happen much later.
    std::vector<uint8_t> bytes(data.begin() + offset, data.begin() + offset + size);
    SocketWorker::Get().Dispatch([core = core_, st, bytes = std::move(bytes)]() mutable {
        st->socket.AsyncSend(std::move(bytes),
                             [core, st](std::error_code ec) { core->OnSend(st, ec); });
    });
}

void TcpClient::Close() {
    core_->Close();
}

bool TcpClient::IsConnect() const {
    std::lock_guard lock(core_->stateMutex);
    return core_->isConnect;
}

std::shared_ptr<StateObject> TcpClient::state() const {
    std::lock_guard lock(core_->stateMutex);
    return core_->state;
}

size_t TcpClient::BackupSize() const {
    return core_->backupSize;
}

} // namespace ormek
