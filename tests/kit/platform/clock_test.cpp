/*
 * Seeds kit's two random streams, RandomInt for the game and PresentationRandomInt beside it, and
 * compares the sequences they give. One SeedRandom call restarts both, so a test replays a run by
 * seeding again with the same number.
 */
#include "kit/platform/clock.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<int> Draws(int (*draw)(int), int count) {
  std::vector<int> values;
  // The wide bound makes it very unlikely that two different sequences agree by chance.
  for (int i = 0; i < count; ++i) values.push_back(draw(1000000));
  return values;
}

TEST(RandomStreamsTest, PresentationDrawsNeverShiftTheGamesSequence) {
  kit::SeedRandom(2024);
  const std::vector<int> alone = Draws(kit::RandomInt, 16);
  kit::SeedRandom(2024);
  std::vector<int> interleaved;
  for (int i = 0; i < 16; ++i) {
    kit::PresentationRandomInt(1000000);
    kit::PresentationRandomInt(7);
    interleaved.push_back(kit::RandomInt(1000000));
  }
  EXPECT_EQ(interleaved, alone);
}

TEST(RandomStreamsTest, OneSeedRepeatsBothStreamsAndTheyDiffer) {
  kit::SeedRandom(5);
  const std::vector<int> game = Draws(kit::RandomInt, 8);
  const std::vector<int> presentation = Draws(kit::PresentationRandomInt, 8);
  kit::SeedRandom(5);
  // Drawn in the opposite order from the first round, so a match also shows that neither stream
  // advances the other.
  EXPECT_EQ(Draws(kit::PresentationRandomInt, 8), presentation);
  EXPECT_EQ(Draws(kit::RandomInt, 8), game);
  EXPECT_NE(presentation, game);
}

TEST(RandomStreamsTest, BothStreamsStayWithinTheirBounds) {
  kit::SeedRandom(9);
  for (int i = 0; i < 1000; ++i) {
    const int game = kit::RandomInt(3);
    const int presentation = kit::PresentationRandomInt(3);
    // The bound itself is a legal result: a bound of 3 allows 0, 1, 2 and 3.
    EXPECT_TRUE(game >= 0 && game <= 3) << game;
    EXPECT_TRUE(presentation >= 0 && presentation <= 3) << presentation;
  }
  EXPECT_EQ(kit::PresentationRandomInt(0), 0);
  EXPECT_EQ(kit::PresentationRandomInt(-5), 0);
}

}  // namespace
