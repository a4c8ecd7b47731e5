// The built touchinject library, bound by export name: on Linux it reports that touch
// injection is not supported, and injections fail.
#include <gtest/gtest.h>

#include "base/shared_library.h"
#include "touchinject/touchinject.h"

namespace quivan::touchinject {
namespace {

TEST(TouchinjectLibrary, ReportsNoTouchInjectionOnLinux) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(TOUCHINJECT_LIBRARY)) << library.Error();
    auto* init = library.FindFunction<TouchInitFunction>("Init");
    auto* send = library.FindFunction<SendtouchinjectFunction>("Sendtouchinject");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(init(20));
    const unsigned char record[16] = {};
    EXPECT_FALSE(send(1, record));
}

}  // namespace
}  // namespace quivan::touchinject
