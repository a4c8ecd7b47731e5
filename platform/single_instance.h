// SingleInstancePort: one running host per user session, and the show-up signal with which a
// second start asks the running one to come to the front.
#pragma once

namespace quivan {

class SingleInstancePort {
public:
    enum class Claim {
        kFirst,         // this process is the only instance and now holds the claim
        kOtherRunning,  // another instance holds it
        kFailed,        // the claim could not be made (error code given)
    };

    virtual ~SingleInstancePort() = default;
    // Held until the object goes (a claim left by a crashed process is taken over).
    virtual Claim ClaimInstance(int& error) = 0;
    // Second instance: tells the running one to show itself; false when it could not.
    virtual bool SignalShowUp() = 0;
    // First instance: blocks until a show-up signal arrives (true) or CancelWait was called
    // (false, and false at once from then on).
    virtual bool WaitForShowUp() = 0;
    // Safe from any thread.
    virtual void CancelWait() = 0;
};

}  // namespace quivan
