#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kalvesta::testing {

// Names a parameterised case by the `name` field of its row.
struct ByName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& row) const {
        return row.param.name;
    }
};

} // namespace kalvesta::testing
