// The talk link's portraits from the installed photo sets: which set each
// partner's photo comes from, and the partner's photo copied mirrored into
// its work slot.
#include "game/talk_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/talk_kinds.h"
#include "render/texture.h"

namespace {

struct Photos {
    std::unique_ptr<Texture> driver, police, mafia, slot;
};
Photos* photos = nullptr;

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
        p.driver = picture(3, 2, 100);
        p.police = picture(3, 2, 200);
        p.mafia = picture(3, 2, 300);
        p.slot = picture(3, 2, 0);
        photos = &p;
        installTalkPhotos(TalkPhotos{
            [](int i) { return i == 5 ? photos->driver.get() : nullptr; },
            [](int i) { return i == 5 ? photos->police.get() : nullptr; },
            [](int i) { return i == 5 ? photos->mafia.get() : nullptr; },
            [] { return photos->slot.get(); },
        });
    }
    void TearDown() override {
        installTalkPhotos(TalkPhotos{});
        photos = nullptr;
    }
    uint16_t slotPixel(int i) const { return reinterpret_cast<const uint16_t*>(p.slot->pixels())[i]; }

    Photos p;
    TalkLink link;
};

TEST_F(TalkLinkPhotosTest, EachPartnerFromItsOwnSet) {
    EXPECT_EQ(link.partnerPhoto(kTalkPolice, 5), p.police.get());
    EXPECT_EQ(link.partnerPhoto(kTalkMafia, 5), p.mafia.get());
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 5), p.slot.get());
    EXPECT_EQ(link.partnerPhoto(kTalkNeighbour, 99), p.slot.get());
    EXPECT_EQ(link.partnerPhoto(kTalkPolice, 99), nullptr);
    EXPECT_EQ(link.playerPhoto(5), p.driver.get());
    EXPECT_EQ(link.playerPhoto(-1), nullptr);
}

TEST_F(TalkLinkPhotosTest, ThePartnersPhotoIsMirroredIntoTheSlot) {
    EXPECT_TRUE(link.fillPartnerPhoto(5));
    // Rows 100 101 102 / 103 104 105, left to right mirrored.
    const uint16_t expected[] = {102, 101, 100, 105, 104, 103};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slotPixel(i), expected[i]) << i;
    // No photo for the index: nothing copied, and the screen is told.
    EXPECT_FALSE(link.fillPartnerPhoto(99));
    EXPECT_EQ(slotPixel(0), 102);
    // Nothing installed: no portraits at all.
    installTalkPhotos(TalkPhotos{});
    EXPECT_EQ(link.partnerPhoto(kTalkOpponent, 5), nullptr);
    EXPECT_FALSE(link.fillPartnerPhoto(5));
}

}  // namespace
