// For tests that need something of the machine (a tool, a network namespace, a locale): where
// it is missing the test is skipped, except in CI (the variable CI is "true"), where a missing
// need fails the test: there every test must run.
#pragma once

#include <gtest/gtest.h>

namespace quivan::testing {

// True when the variable CI is "true" (as CI services set it).
bool InContinuousIntegration();

}  // namespace quivan::testing

// In a test body: skips the test (in CI fails it) unless `present`; `what` names the need.
#define QUIVAN_NEEDS(present, what)                                          \
    do {                                                                     \
        if (!(present)) {                                                    \
            if (::quivan::testing::InContinuousIntegration()) {              \
                GTEST_FAIL() << "missing, and CI runs every test: " << what; \
            } else {                                                         \
                GTEST_SKIP() << "missing here: " << what;                    \
            }                                                                \
        }                                                                    \
    } while (false)
