// The status store: the texts the windows show about this computer and the connected phone,
// written by the connection layer, the dispatcher and the features, and published to whatever
// view is attached (the main window, or the log without one). Each field holds at most 255
// characters; a longer text is cut. Safe from any thread.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>

namespace quivan {

enum class StatusField {
    kAddressList,
    kBluetooth,
    kClientName,
    kClientVersion,
    kClientOs,
    kClientAddress,
};
constexpr int kStatusFieldCount = 6;
constexpr size_t kStatusFieldCapacity = 255;

using StatusTexts = std::array<std::u16string, kStatusFieldCount>;

class StatusView {
public:
    virtual ~StatusView() = default;
    // Called by every publish that changed something, with all fields and which of them
    // changed since the previous publish.
    virtual void ShowStatus(const StatusTexts& texts,
                            const std::array<bool, kStatusFieldCount>& changed) = 0;
};

class StatusModel {
public:
    void SetView(StatusView* view);
    void SetField(StatusField field, std::u16string_view text);
    // Narrow text as the phone sends it (UTF-8 here).
    void SetFieldFromNarrow(StatusField field, std::string_view text);
    std::u16string Field(StatusField field) const;
    // Hands the fields to the view when any changed since the last publish.
    void Publish();
    // Clears the client fields (name, version, OS, address) and publishes.
    void ClearClient();

private:
    mutable std::mutex lock_;
    StatusView* view_ = nullptr;
    StatusTexts texts_;
    StatusTexts shown_;
};

// A view for running without a window: one log line per publish that changed something.
class StatusLogView : public StatusView {
public:
    void ShowStatus(const StatusTexts& texts,
                    const std::array<bool, kStatusFieldCount>& changed) override;
};

const char* StatusFieldName(StatusField field);

}  // namespace quivan
