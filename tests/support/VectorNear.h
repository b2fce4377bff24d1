#pragma once
// A vector expected within `eps` of another, each axis reported on its own when it is not.
#include <gtest/gtest.h>

#include "engine/core/Vector3.h"

namespace dvtest {

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace dvtest
