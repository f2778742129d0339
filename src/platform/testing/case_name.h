// The name a parameterised test shows for one case of its table: the case's own `name`.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace platform::testing {

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace platform::testing
