// For rendering tests: a picture drawn by the test is kept for a person to look at and
// compared with the committed reference of the same name, within a small tolerance.
// QUIVAN_WRITE_REFERENCE_PICTURES=1 writes the pictures of the run as the new references.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/language/ui_language.h"

namespace quivan::testing {

// The Qt application (QGuiApplication, or QApplication for widgets) of a rendering test, on
// the offscreen platform: register with ::testing::AddGlobalTestEnvironment.
template <typename Application>
class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<Application>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "render_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> application_;
};

// Share of pixels allowed to differ by more than kChannelTolerance in some channel (text
// edges may move by a pixel with another version of the font renderer).
constexpr double kDifferingShare = 0.0005;
constexpr int kChannelTolerance = 64;

// The share of the pixels of two pictures of one size that differ beyond the tolerance.
inline double DifferingShare(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int d = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                    std::abs(qGreen(p[column]) - qGreen(q[column])),
                                    std::abs(qBlue(p[column]) - qBlue(q[column])),
                                    std::abs(qAlpha(p[column]) - qAlpha(q[column]))});
            differing += d > kChannelTolerance;
        }
    }
    return static_cast<double>(differing) / (x.width() * x.height());
}

inline void ExpectLikeReference(const QImage& picture, const std::string& name,
                                const std::filesystem::path& references,
                                const std::filesystem::path& output) {
    std::filesystem::create_directories(output);
    ASSERT_TRUE(picture.save(QString::fromStdString((output / name).string()), "PNG"));
    const std::filesystem::path reference = references / name;
    const char* write = std::getenv("QUIVAN_WRITE_REFERENCE_PICTURES");
    if (write && std::string(write) == "1") {
        ASSERT_TRUE(picture.save(QString::fromStdString(reference.string()), "PNG"));
        return;
    }
    QImage expected;
    ASSERT_TRUE(expected.load(QString::fromStdString(reference.string()), "PNG"))
        << reference << " is missing: run with QUIVAN_WRITE_REFERENCE_PICTURES=1";
    ASSERT_EQ(picture.size(), expected.size()) << name;
    const double share = DifferingShare(picture, expected);
    EXPECT_LE(share, kDifferingShare)
        << name << " differs from " << reference << " in " << share * 100 << "% of its pixels (see "
        << output / name << ")";
}

// "what_en_us.png", "what_zh_cn.png" or "what_zh_tw.png" for a UI language id.
inline std::string LanguagePictureName(const char* what, uint16_t ui_language_id) {
    switch (ChooseUiLanguage(ui_language_id)) {
        case UiLanguage::kSimplifiedChinese:
            return std::string(what) + "_zh_cn.png";
        case UiLanguage::kTraditionalChinese:
            return std::string(what) + "_zh_tw.png";
        case UiLanguage::kEnglish:
            break;
    }
    return std::string(what) + "_en_us.png";
}

}  // namespace quivan::testing
