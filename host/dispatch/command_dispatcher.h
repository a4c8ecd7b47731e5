// The command dispatcher: one thread takes every packet of the main link out of the command
// queue in arrival order, drops those of senders that were never admitted (except the
// commands any phone may send), and acts on the command code in byte 0. It answers the
// identification texts and the ping itself; other commands go to handlers that the
// subsystems install. Unknown codes and codes without a handler are ignored.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/packet_queue.h"
#include "host/dispatch/admitted_senders.h"
#include "host/dispatch/reply_links.h"
#include "host/status/status_model.h"
#include "protocol/command_packet.h"

namespace quivan {

// What the phone said about itself; each text is zero-terminated within 1024 bytes.
struct ClientTexts {
    std::string name0;
    std::string name1;
    std::string os;
    std::string version;
};

class CommandDispatcher {
public:
    using Handler = std::function<void(const CommandPacket& packet)>;

    CommandDispatcher(PacketQueue& command_queue, ManualResetEvent& dispatcher_event,
                      AdmittedSenders& admitted, ReplyLinks& replies, StatusModel& status);
    ~CommandDispatcher();

    // Installs the action for a command code. For the client version text (9) the handler
    // runs after the text has been stored. Install handlers before Start.
    void SetHandler(uint8_t code, Handler handler);
    // Logs every packet taken.
    void SetTrace(bool trace) { trace_ = trace; }
    // While may_take answers false another consumer owns the command queue (a feature running
    // over the main link): the thread leaves the queue alone until it is woken with the gate
    // open. Install before Start.
    void SetTakeGate(std::function<bool()> may_take) { may_take_ = std::move(may_take); }

    void Start();
    // Wakes the thread and joins it.
    void Stop();

    // The sender check and the action for one packet (what the thread does for each record).
    void Dispatch(const CommandPacket& packet);

    // Commands any sender may send; every other needs an admitted sender.
    static bool NeedsAdmission(uint8_t code);

    ClientTexts Texts() const;

private:
    void Run();
    void StoreText(const CommandPacket& packet, std::string& destination);
    void ReplyByte(const CommandPacket& packet, uint8_t byte);

    PacketQueue& queue_;
    ManualResetEvent& event_;
    AdmittedSenders& admitted_;
    ReplyLinks& replies_;
    StatusModel& status_;
    std::array<Handler, kCommandCodeCount> handlers_;
    mutable std::mutex texts_lock_;
    ClientTexts texts_;
    bool trace_ = false;
    std::function<bool()> may_take_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quivan
