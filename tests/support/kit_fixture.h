#pragma once
// Starts the kit headless (dummy video, software renderer) for one test.
#include <gtest/gtest.h>

#include "kit/platform/clock.h"
#include "kit/platform/log.h"
#include "kit/kit.h"
#include "kit/test_support.h"

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::SeedRandom(12345);
    kit::WindowSettings settings;
    settings.caption = "Quillorb Ver0.21";
    ASSERT_EQ(kit::Start(settings), 0);
    kit::ForceWindowActive(1);
  }
  void TearDown() override {
    kit::ForceWindowActive(-1);
    kit::Shutdown();
  }
};
