// A whole screen of controls on the renderer's surfaces: a column of
// RESTART and QUIT, a list of twenty strings with its scroll bar and an
// edit box, drawn into a 16-bit memory frame with the sample menu font, and
// a press and release on QUIT that reaches the screen as command 4.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/button.h"
#include "engine/control_measures.h"
#include "engine/edit_box.h"
#include "engine/list_box.h"
#include "engine/view.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/picture_file.h"
#include "render/surface.h"
#include "render/tests/format_guard.h"
#include "testkit/sample_font.h"

namespace {

// Pixels of the default palette's basic colours in a 5-5-5 memory frame.
constexpr uint16_t kBlack = 0x0000, kDarkGrey = 0x2108, kGrey = 0x4210, kLightGrey = 0x56b5, kWhite = 0x7fff,
                   kRed = 0x7c00, kGreen = 0x03e0, kBlue = 0x001f;

ControlState state(int fill, int text, int light, int dark) {
    ControlState s;
    s.fillColour = fill;
    s.textColour = text;
    s.lightColour = light;
    s.darkColour = dark;
    return s;
}

class DemoScreen : public ScreenController {
public:
    DemoScreen(qvView* base, Font* font) : ScreenController(base, 0, 0, 0, 0, kControlFill, font, 4) {
        for (int i = 0; i < 4; ++i) panel.states[i].fillColour = 1;

        // The menu column: buttons go first, so RESTART comes before QUIT.
        auto column = std::make_unique<ControlColumn>("MENU", 0);
        const ControlState normal = state(2, 0, 4, 0), focused = state(2, 5, 4, 0);
        const ControlState pressed = state(2, 0, 0, 4), focusedPressed = state(2, 5, 0, 4);
        quit = column->addChild(std::make_unique<Button>("QUIT", kControlFill, 4));
        column->setChildStates(focused, focusedPressed, normal, pressed, 0);
        column->addChild(std::make_unique<Button>("RESTART", kControlFill, 3));
        column->setChildStates(focused, focusedPressed, normal, pressed, 0);
        column->layout();
        moveBy(*column, 20, 20);
        menu = panel.addChild(std::move(column));

        auto files = std::make_unique<ListBox>("SAVED GAMES", kControlFrame, 60);
        files->states[kStateNormal] = state(0, 4, 4, 0);
        files->states[kStateFocused] = state(0, 6, 3, 1);
        files->states[kStatePressed] = state(0, 7, 4, 0);
        files->layout(10);
        moveBy(*files, 120, 20);
        list = panel.addChild(std::move(files));
        for (int i = 1; i <= 20; ++i) list->addString(("ITEM " + std::to_string(i)).c_str());

        auto field = std::make_unique<EditBox>("", kControlFill | kControlFrame, name, sizeof name);
        field->states[kStateNormal] = state(0, 4, 3, 3);
        field->left = 20;
        field->top = 150;
        field->right = 119;
        field->bottom = 165;
        edit = panel.addChild(std::move(field));
    }
    int onCommand(int command) override {
        commands.push_back(command);
        return 0;
    }

    static void moveBy(Control& c, int dx, int dy) {
        c.left += dx;
        c.right += dx;
        c.top += dy;
        c.bottom += dy;
    }

    char name[16] = "DRIVER";
    Button* quit = nullptr;
    ControlColumn* menu = nullptr;
    ListBox* list = nullptr;
    EditBox* edit = nullptr;
    std::vector<int> commands;
};

class ScreenControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto bytes = testkit::sampleMenuFont();
        {
            FormatGuard format(2);
            font = readPictureFont(*PictureFile::fromMemory(bytes));
        }
        ASSERT_TRUE(font);
        installRenderInEngine();
        base = std::make_unique<qvView>(320, 240, 2, 0);
        surface = dynamic_cast<Surface*>(base->surface());
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override {
        base.reset();
        uninstallRenderFromEngine();
    }

    uint16_t at(int x, int y) { return *reinterpret_cast<uint16_t*>(surface->at(x, y)); }
    // Pixels of a colour in the inclusive rectangle.
    int count(const SurfaceRect& r, uint16_t colour) {
        int n = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) n += at(x, y) == colour;
        return n;
    }
    static SurfaceRect within(const Control& parent, const Control& c) {
        return {parent.left + c.left, parent.top + c.top, parent.left + c.right, parent.top + c.bottom};
    }

    std::unique_ptr<Font> font;
    std::unique_ptr<qvView> base;
    Surface* surface = nullptr;
};

TEST_F(ScreenControlsTest, TheScreenIsDrawnAndQuitReachesTheScreenAsCommand4) {
    DemoScreen screen(base.get(), font.get());
    screen.execute();

    EXPECT_EQ(at(300, 230), kDarkGrey);  // the panel's own fill

    // The column: RESTART above QUIT, 4 pixels apart, both as wide as RESTART.
    const Control* restart = screen.menu->firstChild();
    ASSERT_EQ(restart->nextSibling(), screen.quit);
    EXPECT_EQ(screen.quit->top, restart->bottom + 4);
    EXPECT_EQ(screen.quit->right, restart->right);
    const SurfaceRect quitRect = within(*screen.menu, *screen.quit);
    EXPECT_EQ(at(quitRect.left, quitRect.top), kWhite);  // raised: light top-left
    EXPECT_EQ(at(quitRect.right, quitRect.bottom), kBlack);
    const SurfaceRect quitInside{quitRect.left + 1, quitRect.top + 1, quitRect.right - 1,
                                 quitRect.bottom - 1};
    const int captionPixels = count(quitInside, kBlack);
    EXPECT_GT(captionPixels, 20);  // "QUIT" in black on grey
    EXPECT_EQ(captionPixels + count(quitInside, kGrey),
              (quitInside.right - quitInside.left + 1) * (quitInside.bottom - quitInside.top + 1));

    // The list: five rows of its twenty strings, the first selected.
    const ListBox& list = *screen.list;
    EXPECT_EQ(list.count(), 20);
    EXPECT_EQ(list.visibleRows(), 5);
    EXPECT_EQ(list.scrollBar()->range(), 15);
    const SurfaceRect area{list.left + list.textArea().left, list.top + list.textArea().top,
                           list.left + list.textArea().right, list.top + list.textArea().bottom};
    EXPECT_EQ(at(area.left, area.top), kLightGrey);  // the text area's frame in state 1
    const int pitch = kListRowGap + font->glyphHeight();
    const SurfaceRect firstRow{area.left + 1, area.top + 1, area.right - 1, area.top + pitch - 1};
    const SurfaceRect secondRow{area.left + 1, area.top + pitch, area.right - 1, area.top + 2 * pitch - 1};
    EXPECT_GT(count(firstRow, kGreen), 20);  // the selection in state 1's text colour
    EXPECT_EQ(count(firstRow, kWhite), 0);
    EXPECT_GT(count(secondRow, kWhite), 20);
    const SurfaceRect caption{list.left, list.top, list.right, list.top + font->glyphHeight() + 1};
    EXPECT_GT(count(caption, kBlue), 40);  // "SAVED GAMES"
    const SurfaceRect bar = within(list, *list.scrollBar());
    EXPECT_GT(bar.left, area.right);
    const SurfaceRect thumb = within(*list.scrollBar(), *list.scrollBar()->thumb());
    EXPECT_EQ(at(list.left + thumb.left, list.top + thumb.top), kWhite);  // at the top: value 0

    // The edit box's text in white on black.
    const SurfaceRect editRect{screen.edit->left + 1, screen.edit->top + 1, screen.edit->right - 1,
                               screen.edit->bottom - 1};
    EXPECT_GT(count(editRect, kWhite), 30);
    EXPECT_EQ(count(editRect, kWhite) + count(editRect, kBlack),
              (editRect.right - editRect.left + 1) * (editRect.bottom - editRect.top + 1));
    EXPECT_EQ(count(editRect, kRed), 0);

    // A scripted press and release on QUIT.
    InputEvent e;
    e.x = static_cast<int16_t>((quitRect.left + quitRect.right) / 2);
    e.y = static_cast<int16_t>((quitRect.top + quitRect.bottom) / 2);
    e.message = 0x200;
    EXPECT_EQ(screen.filterEvent(e), 0);
    e.message = 0x201;
    EXPECT_EQ(screen.filterEvent(e), 1);
    screen.execute();
    EXPECT_EQ(at(quitRect.left, quitRect.top), kBlack);  // pressed: the frame turns in
    EXPECT_EQ(at(quitRect.right, quitRect.bottom), kWhite);
    e.message = 0x202;
    EXPECT_EQ(screen.filterEvent(e), 1);
    ASSERT_FALSE(screen.commands.empty());
    EXPECT_EQ(screen.commands.back(), 4);
    EXPECT_EQ(screen.commands, (std::vector<int>{4 | kButtonPressed, 4}));
}

}  // namespace
