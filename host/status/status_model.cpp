/*
 * Keeps the status texts under one lock and passes them to a view when they differ from those last
 * published. Setters only store; nothing reaches the view until Publish compares texts_ with
 * shown_. StatusLogView is a view that writes the changed fields as one log line.
 */
#include "host/status/status_model.h"

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

// Publish calls the view with the lock held, so this waits for a running ShowStatus on another
// thread, and later publishes use the new pointer.
void StatusModel::SetView(StatusView* view) {
    std::lock_guard lock(lock_);
    view_ = view;
}

void StatusModel::SetField(StatusField field, std::u16string_view text) {
    std::lock_guard lock(lock_);
    // The limit counts UTF-16 units; a longer text is cut without notice.
    texts_[static_cast<int>(field)] = std::u16string(text.substr(0, kStatusFieldCapacity));
}

void StatusModel::SetFieldFromNarrow(StatusField field, std::string_view text) {
    SetField(field, Utf8ToUtf16(text));
}

std::u16string StatusModel::Field(StatusField field) const {
    std::lock_guard lock(lock_);
    return texts_[static_cast<int>(field)];
}

void StatusModel::Publish() {
    // Publishes are serialised: the view sees one consistent set of fields at a time.
    std::lock_guard lock(lock_);
    std::array<bool, kStatusFieldCount> changed{};
    bool any = false;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        changed[i] = texts_[i] != shown_[i];
        any = any || changed[i];
    }
    // Updated even when no view is set, so a view set later sees as changed only what differs from
    // this point on.
    shown_ = texts_;
    if (view_ && any)
        view_->ShowStatus(texts_, changed);
}

void StatusModel::ClearClient() {
    {
        // The inner block releases the lock before Publish takes it again.
        std::lock_guard lock(lock_);
        for (StatusField field : {StatusField::kClientName, StatusField::kClientVersion,
                                  StatusField::kClientOs, StatusField::kClientAddress}) {
            texts_[static_cast<int>(field)].clear();
        }
    }
    Publish();
}

const char* StatusFieldName(StatusField field) {
    switch (field) {
        case StatusField::kAddressList:
            return "addresses";
        case StatusField::kBluetooth:
            return "bluetooth";
        case StatusField::kClientName:
            return "client name";
        case StatusField::kClientVersion:
            return "client version";
        case StatusField::kClientOs:
            return "client OS";
        case StatusField::kClientAddress:
            return "client address";
    }
    return "?";
}

void StatusLogView::ShowStatus(const StatusTexts& texts,
                               const std::array<bool, kStatusFieldCount>& changed) {
    std::string line;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        if (!changed[i])
            continue;
        if (!line.empty())
            line += "; ";
        std::string value = Utf16ToUtf8(texts[i]);
        // A field may hold several lines; spaces keep the entry on one log line, such as client
        // name="Pixel 8"; client version="1.2".
        for (char& c : value) {
            if (c == '\n')
                c = ' ';
        }
        line += StatusFieldName(static_cast<StatusField>(i));
        line += "=\"" + value + "\"";
    }
    Log("status: %s", line.c_str());
}

}  // namespace quivan
