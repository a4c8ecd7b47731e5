// The main window's status fields: texts written by the connection layer and the
// dispatcher, shown by whatever view is attached (the window, or the log without one).
// Each field holds at most 255 characters; a longer text is cut. Safe from any thread.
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
    // Called after every redraw request with all fields, and which of them changed since
    // the previous redraw.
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
    void RedrawMainWindow();
    // Clears the client fields (name, version, OS, address) and redraws.
    void ShowClientDisconnected();

private:
    mutable std::mutex lock_;
    StatusView* view_ = nullptr;
    StatusTexts texts_;
    StatusTexts shown_;
};

// A view for running without a window: one log line per redraw that changed something.
class StatusLogView : public StatusView {
public:
    void ShowStatus(const StatusTexts& texts,
                    const std::array<bool, kStatusFieldCount>& changed) override;
};

const char* StatusFieldName(StatusField field);

}  // namespace quivan
