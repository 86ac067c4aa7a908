// A fresh directory per test, removed afterwards.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace iotest {

using testsupport::readText;
using testsupport::writeText;

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()) << "no temporary directory"; }

    testsupport::TempDir tmp_{"cakeparty-io"};
    const std::filesystem::path dir = tmp_.path();
};

}  // namespace iotest
