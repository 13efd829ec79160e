// The talk link's portraits from the in-game picture set: which set each
// partner's photo comes from, and the partner's photo copied mirrored into
// its work slot.
#include "game/in_game/talk_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/hud/picture_set.h"
#include "game/in_game/talk_kinds.h"
#include "render/texture.h"

namespace {

std::unique_ptr<Texture> picture(int w, int h, uint16_t first) {
    auto t = std::make_unique<Texture>(w, h, 2);
    t->allocatePixels();
    auto* p = reinterpret_cast<uint16_t*>(t->pixels());
    for (int i = 0; i < w * h; ++i) p[i] = static_cast<uint16_t>(first + i);
    return t;
}

class TalkLinkPhotosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Image index 5 is the fifth picture of each set.
        PictureSet& set = pictureSet();
        set.driverPhotos[4] = driver.get();
        set.policePhotos[4] = police.get();
        set.racketeerPhotos[4] = mafia.get();
        set.photoSlots[kPartnerPhotoSlot - kPartnerPhotoSlot] = slot.get();
    }
    void TearDown() override { forgetPictureSet(); }
    uint16_t slotPixel(int i) const { return reinterpret_cast<const uint16_t*>(slot->pixels())[i]; }

    std::unique_ptr<Texture> driver = picture(3, 2, 100);
    std::unique_ptr<Texture> police = picture(3, 2, 200);
    std::unique_ptr<Texture> mafia = picture(3, 2, 300);
    std::unique_ptr<Texture> slot = picture(3, 2, 0);
    TalkLink link;
};

TEST_F(TalkLinkPhotosTest, EachPartnerFromItsOwnSet) {
    EXPECT_EQ(link.partnerPhoto(kTalkPolice, 5), police.get());
    EXPECT_EQ(link.partnerPhoto(kTalkMafia, 5), mafia.get());
    EXPECT_EQ(link.partnerPhoto(kTalkPolice, 99), nullptr);
    EXPECT_EQ(link.playerPhoto(5), driver.get());
    EXPECT_EQ(link.playerPhoto(-1), nullptr);
    // Anyone else shows the partner slot, and only once it holds a photo.
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 5), nullptr);
    ASSERT_TRUE(link.fillPartnerPhoto(5));
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 5), slot.get());
    EXPECT_EQ(link.partnerPhoto(kTalkNeighbour, 99), slot.get());
}

TEST_F(TalkLinkPhotosTest, ThePartnersPhotoIsMirroredIntoTheSlot) {
    EXPECT_TRUE(link.fillPartnerPhoto(5));
    // Rows 100 101 102 / 103 104 105, left to right mirrored.
    const uint16_t expected[] = {102, 101, 100, 105, 104, 103};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slotPixel(i), expected[i]) << i;
    // No photo for the index: nothing copied, the slot holds nobody's.
    EXPECT_FALSE(link.fillPartnerPhoto(99));
    EXPECT_EQ(slotPixel(0), 102);
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 5), nullptr);
    // No set at all: no portraits.
    forgetPictureSet();
    EXPECT_EQ(link.playerPhoto(5), nullptr);
    EXPECT_FALSE(link.fillPartnerPhoto(5));
}

}  // namespace
