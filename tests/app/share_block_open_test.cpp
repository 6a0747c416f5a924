// Opening or creating the shared status block, against the recording backend.
#include "app/share_block_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/share_block.h"
#include "core/system_state.h"
#include "settings/hw_settings.h"
#include "support/recording_fixture.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;

// Takes OpenOrCreateShareBlock through its outcomes: no companion block, one already there, and
// one that appears between the open and the create. In each of these lpShare ends up at the block
// in use with DriverState 1, and sys.StandAlone is 1 only when the driver had to make the block
// itself. The recorded events show which way was taken.
class ShareBlockTest : public RecordingTest {};

TEST_F(ShareBlockTest, WithoutCompanionRunsStandAloneWithAZeroBlock) {
    lpShare = nullptr;
    OpenOrCreateShareBlock();
    EXPECT_THAT(plat().Events(),
                ElementsAre("debug Kestrel: can't open data file!", "debug Kestrel: lpShare=NULL",
                            "tone 300 800 on", "debug GlidexHID running stand alone!"));
    ASSERT_NE(lpShare, nullptr);
    EXPECT_EQ(sys.StandAlone, 1);
    EXPECT_EQ(lpShare->DriverState, 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(lpShare);
    for (size_t i = 0; i < kShareBlockSize; ++i) {
        // Bytes 120 to 123 are left out because DriverState lies there and is already 1.
        if (i < 120 || i >= 124) {
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

TEST_F(ShareBlockTest, CompanionSectionIsOpenedSilentlyAndKeepsItsBytes) {
    auto* companion = static_cast<ShareBlock*>(plat().PreCreateSection("ScwMapFile", 16384));
    // Nonzero marks, so that an open that cleared the companion's block would be noticed.
    companion->companion0[0] = 0x5A;
    companion->refNx = 5;
    OpenOrCreateShareBlock();
    EXPECT_THAT(plat().Events(), ElementsAre("debug USB: Data file ok."));
    EXPECT_EQ(lpShare, companion);
    EXPECT_EQ(sys.StandAlone, 0);
    EXPECT_EQ(lpShare->DriverState, 1);
    EXPECT_EQ(lpShare->companion0[0], 0x5A);
    EXPECT_EQ(lpShare->refNx, 5);
}

// A backend on which the companion makes its block between the driver's open and its create: the
// create finds it there and gives none, as the Windows backend does.
class CompanionStartsMeanwhile : public RecordingPlatform {
  public:
    void* CreateSection(const char* name, size_t size) override {
        // The section exists by the time the create fails, so only another open can find it.
        companion = PreCreateSection(name, size);
        return nullptr;
    }
    void* companion = nullptr;
};

TEST_F(ShareBlockTest, BlockMadeByTheCompanionMeanwhileIsTheCompanions) {
    CompanionStartsMeanwhile meanwhile;
    SetPlatform(&meanwhile);
    OpenOrCreateShareBlock();
    // Put back before the first ASSERT, which may leave the test early: meanwhile is a local, and
    // the platform in use must not outlive it.
    SetPlatform(&plat());
    ASSERT_NE(meanwhile.companion, nullptr);
    EXPECT_EQ(lpShare, meanwhile.companion);
    EXPECT_EQ(sys.StandAlone, 0);
    EXPECT_EQ(lpShare->DriverState, 1);
    ASSERT_FALSE(meanwhile.Events().empty());
    EXPECT_EQ(meanwhile.Events().back(), "debug USB: Data file ok.");
}

TEST_F(ShareBlockTest, StandAloneToneIsASilentWaitWithoutBeepOn) {
    // The tone is still requested, marked off, and still takes its 800 ms of simulated time.
    hw.BeepOn = 0.0f;
    uint64_t before = plat().NowMs();
    OpenOrCreateShareBlock();
    EXPECT_EQ(Only("tone"), std::vector<std::string>{"tone 300 800 off"});
    EXPECT_EQ(plat().NowMs() - before, 800u);
}

}  // namespace
}  // namespace padlink::test
