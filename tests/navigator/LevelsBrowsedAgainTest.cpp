// The levels browsed again, as event sequences: a level whose browse was not whole waits for its
// browse again, which it gets once for the server; another server forgets every level.
#include "navigator/LevelsBrowsedAgain.h"
#include "platform/opc/Automation.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using navigator::LevelsBrowsedAgain;

struct Sequence {
  const char* name;
  // Events, separated by blanks: "S1"/"S2" a server given, "bX" level X's browse begins, "+X" and
  // "-X" its browse ends whole or not, "R" the reset.
  const char* events;
  // The levels waiting afterwards, in order.
  const char* waiting;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class LevelsBrowsedAgainTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(LevelsBrowsedAgainTest, EachLevelIsBrowsedAgainOnceForTheServer) {
  const std::shared_ptr<opc::OPCServer> servers[] = {opc::OPCServer::create(), opc::OPCServer::create()};
  LevelsBrowsedAgain levels;
  for (const QString& event : QString::fromLatin1(GetParam().events).split(u' ', Qt::SkipEmptyParts)) {
    const QString level = event.mid(1);
    switch (event.at(0).toLatin1()) {
      case 'S':
        levels.serverGiven(servers[level.toInt() - 1]);
        break;
      case 'b':
        levels.browseBegins(level);
        break;
      case '+':
        levels.browseEnds(level, QStringLiteral("key ") + level, true);
        break;
      case '-':
        levels.browseEnds(level, QStringLiteral("key ") + level, false);
        break;
      case 'R':
        levels.reset();
        break;
      default:
        FAIL() << event.toStdString();
    }
  }
  QStringList waiting;
  for (const LevelsBrowsedAgain::Level& level : levels.waitingLevels()) {
    EXPECT_EQ(level.nodeKey, QStringLiteral("key ") + level.path);
    EXPECT_TRUE(levels.waiting(level.path));
    waiting << level.path;
  }
  EXPECT_EQ(waiting.join(u' '), QString::fromLatin1(GetParam().waiting));
  for (const QString& level : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
    EXPECT_EQ(levels.waiting(level), waiting.contains(level)) << level.toStdString();
}

const Sequence sequences[] = {
    {"WholeWaitsForNothing", "S1 bA +A", ""},
    {"NotWholeWaits", "S1 bA -A", "A"},
    {"TheBrowseAgainIsTheOnlyOne", "S1 bA -A bA", ""},
    {"ABrowseAgainNotWholeStands", "S1 bA -A bA -A", ""},
    {"ARefusalAfterTheBrowseAgainStands", "S1 bA -A bA +A bA -A bA -A", ""},
    {"ALevelWaitsUntilItsOwnBrowse", "S1 bA -A bB -B bB +B", "A"},
    {"WaitingInTheOrderTheBrowsesEnded", "S1 bC -C bA -A bB -B", "C A B"},
    {"TheSameServerGivenAgainKeepsTheLevels", "S1 bA -A S1 bB -B bB -B S1 bB -B", "A"},
    {"AnotherServerForgetsEveryLevel", "S1 bA -A bB -B bB -B S2 bB -B", "B"},
    {"TheFirstServerGivenAgainIsAnotherOneToo", "S1 bA -A bA -A S2 S1 bA -A", "A"},
    {"TheResetForgetsEveryLevel", "S1 bA -A bB -B bB -B R S1 bB -B", "B"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, LevelsBrowsedAgainTest, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
