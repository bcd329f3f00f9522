/*
 * Tests the static parts of ViewMenu: fitLimit, which bounds the offered sizes by the display;
 * build, which makes the popup menu from the current skin, scale, design height and usable area;
 * and handleResult, which carries out a chosen id through a SafePointer to the main component.
 * Menus are flattened by itemsOf into Item records so entries can be compared by text, id and
 * flags. The ViewMenuResult fixture builds a component from ScreenFixture and records every value
 * handed to onZoom, so each id's effect is read from the stored skin, the zoom list or the
 * component's height.
 */
#include "ScreenFixture.h"

#include "screen/ViewMenu.h"

#include <optional>

using ViewMenu = qiro::MainComponent::ViewMenu;
using R = juce::Rectangle<int>;

namespace
{
    // One menu entry as seen by the tests; header and separator tell apart the entries that carry
    // id 0.
    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked, header, separator;
    };

    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader, i.isSeparator });
        }

        return items;
    }

    // Skips headers and separators, so only a selectable entry is matched; nullptr when the menu
    // has no entry with that id.
    const Item* find (const std::vector<Item>& items, int id)
    {
        for (const auto& i : items)
            if (i.id == id && ! i.header && ! i.separator)
                return &i;

        return nullptr;
    }
} // namespace

TEST (ViewMenu, FitLimitFollowsTheDisplayAndTheDesignHeight)
{
    struct Case { const char* what; R area; int height; float expected; };

    // The expectations are the fitScale result plus 0.001 of slack, held between 0.5 and 2. For
    // the tiny display 384 / 920 (about 0.417) and 136 / 368 (about 0.370) are both under 0.5, so
    // the floor gives 0.501; where fitScale has no value the cap gives 2.001.
    const std::vector<Case> cases {
        { "1366 x 728, three rows", R (0, 0, 1366, 728), 436, 1350.0f / 920.0f + 0.001f },       // about 1.4684
        { "1280 x 680, ten rows", R (0, 0, 1280, 680), 674, 616.0f / 674.0f + 0.001f },          // about 0.9149
        { "1920 x 1040, three rows: capped at 2", R (0, 0, 1920, 1040), 436, 2.001f },
        { "a tiny display: never below 0.5", R (0, 0, 400, 200), 368, 0.501f },
        { "no usable area", R(), 436, 2.001f },
        { "an area without height", R (0, 0, 1920, 0), 436, 2.001f },
        { "no design height", R (0, 0, 1366, 728), 0, 2.001f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ViewMenu::fitLimit (c.area, c.height), c.expected) << c.what;

    // Pins the approximate values noted in the table, apart from the float expressions that
    // produced the exact ones.
    EXPECT_NEAR (ViewMenu::fitLimit (R (0, 0, 1366, 728), 436), 1.4684f, 0.0001f);
    EXPECT_NEAR (ViewMenu::fitLimit (R (0, 0, 1280, 680), 674), 0.9149f, 0.0001f);
}

TEST (ViewMenu, ItemsInOrder)
{
    // Skin 1 and scale 1.0 should tick SPACE and 100 %; the 1920 x 1040 area fits every size, so
    // no text is marked.
    const auto items = itemsOf (ViewMenu::build (1, 1.0f, 368, R (0, 0, 1920, 1040)));

    struct Expected { int id; const char* text; bool enabled, ticked, header, separator; };
    const std::vector<Expected> expected {
        { 0, "SKIN", false, false, true, false },
        { 1, "SPACE", true, true, false, false },
        { 2, "QIRO", true, false, false, false },
        { 0, "SIZE  (or drag the bottom-right corner)", false, false, true, false },
        { 10, "50 %", true, false, false, false },
        { 11, "60 %", true, false, false, false },
        { 12, "70 %", true, false, false, false },
        { 13, "85 %", true, false, false, false },
        { 14, "100 %", true, true, false, false },
        { 15, "115 %", true, false, false, false },
        { 16, "130 %", true, false, false, false },
        { 17, "150 %", true, false, false, false },
        { 0, "", false, false, false, true },
        { 20, "REFRESH THE LIST", true, false, false, false },
        { -1, "QIRO KORVELA 1.0.15  |  QUENDAL", false, false, false, false },
    };

    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE ("item " + std::to_string (i));
        EXPECT_EQ (items[i].text, juce::String (expected[i].text));
        EXPECT_EQ (items[i].header, expected[i].header);
        EXPECT_EQ (items[i].separator, expected[i].separator);

        // Headers and separators are compared only by text and kind; their ids and flags are not
        // part of the expectation.
        if (! expected[i].header && ! expected[i].separator)
        {
            EXPECT_EQ (items[i].id, expected[i].id);
            EXPECT_EQ (items[i].enabled, expected[i].enabled);
            EXPECT_EQ (items[i].ticked, expected[i].ticked);
        }
    }
}

TEST (ViewMenu, SizesThatDoNotFitAreDisabledAndMarked)
{
    // The eight sizes and their texts, ids 10 to 17.
    const char* const percents[] { "50 %", "60 %", "70 %", "85 %", "100 %", "115 %", "130 %", "150 %" };

    struct Case { const char* what; R area; int height; int firstTooBig; };

    // With the limits above, 1.5 is the first size past 1.4684 and 1.0 the first past 0.9159. In
    // the 300 x 200 area the fit is far below 0.5, and the floor keeps 50 % enabled while 60 % is
    // not. For "exactly": 782 / 920 is 0.85 and 313 / 368 about 0.8505, so the width limits at
    // exactly 0.85. A firstTooBig of 18 means all eight sizes fit.
    const std::vector<Case> cases {
        { "1366 x 728, three rows: 150 % is too big", R (0, 0, 1366, 728), 436, 17 },
        { "1280 x 680, ten rows: 100 % and up", R (0, 0, 1280, 680), 674, 14 },
        { "1920 x 1040, three rows: everything fits", R (0, 0, 1920, 1040), 436, 18 },
        { "no display information: everything", R(), 436, 18 },
        { "a display smaller than 50 %: 50 % still offered", R (0, 0, 300, 200), 1388, 11 },
        { "85 % fits exactly", R (0, 0, 16 + 782, 64 + 313), 368, 14 },
        // All 31 rows: a fit of 1179 / 1388 (about 0.84942) is within 0.001 of 85 %, which is
        // offered; 1178 / 1388 (about 0.84870) is not.
        { "85 % within the slack", R (0, 0, 1920, 64 + 1179), 1388, 14 },
        { "85 % beyond the slack", R (0, 0, 1920, 64 + 1178), 1388, 13 },
    };

    for (const auto& c : cases)
    {
        const auto items = itemsOf (ViewMenu::build (1, 1.0f, c.height, c.area));

        for (int id = 10; id <= 17; ++id)
        {
            const auto* item = find (items, id);
            ASSERT_NE (item, nullptr) << c.what;

            const auto fits = id < c.firstTooBig;
            EXPECT_EQ (item->enabled, fits) << c.what << ", id " << id;
            EXPECT_EQ (item->text, juce::String (percents[id - 10]) + (fits ? "" : "  (BIGGER THAN THIS SCREEN)"))
                << c.what << ", id " << id;
        }
    }
}

TEST (ViewMenu, TicksTheSkinAndTheSizeWithinTwoHundredths)
{
    struct Case { int skin; float scale; int tickedSize; };

    // 1.519 is within 0.02 of 1.5 and 1.521 is not; 1.281 ticks 130 %. 0.93 and 2.0 lie more than
    // 0.02 from every size, so no size is ticked.
    const std::vector<Case> cases {
        { 1, 1.0f, 14 },
        { 0, 0.85f, 13 },
        { 1, 0.5f, 10 },
        { 1, 1.5f + 0.019f, 17 },
        { 0, 1.3f - 0.019f, 16 },
        { 1, 0.93f, 0 },          // after a hand resize
        { 1, 1.5f + 0.021f, 0 },
        { 1, 2.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // 1920 x 1080 with a design height of 368 fits every size, so ticks are checked apart from
        // disabling.
        const auto items = itemsOf (ViewMenu::build (c.skin, c.scale, 368, R (0, 0, 1920, 1080)));
        const auto what = "skin " + std::to_string (c.skin) + ", scale " + std::to_string (c.scale);

        EXPECT_EQ (find (items, 1)->ticked, c.skin == 1) << what;
        EXPECT_EQ (find (items, 2)->ticked, c.skin == 0) << what;

        for (int id = 10; id <= 17; ++id)
            EXPECT_EQ (find (items, id)->ticked, id == c.tickedSize) << what << ", id " << id;
    }
}

class ViewMenuResult : public ScreenFixture
{
protected:
    std::unique_ptr<qiro::MainComponent> component = makeComponent (1);
    // Turns null once the component is deleted, which handleResult must notice.
    juce::Component::SafePointer<qiro::MainComponent> target { component.get() };
    std::vector<float> zooms;

    ViewMenuResult()
    {
        component->onZoom = [this] (float z) { zooms.push_back (z); };
    }
};

TEST_F (ViewMenuResult, EachIdCarriesOutItsOperation)
{
    // What each id does, told apart by what it leaves behind: a skin stored in the settings, a
    // size handed to onZoom, or a refresh that finds the two products installed meanwhile.
    struct Case { int id; const char* storedSkin; std::optional<float> zoom; bool refresh; };

    // "-" is a skin value no id writes, so any change to it shows. Id 1 stores "1" and id 2 stores
    // "0"; ids 10 to 17 hand the eight sizes to onZoom in menu order; 20 refreshes.
    const Case cases[] = {
        { 1,  "1", {},     false },
        { 2,  "0", {},     false },
        { 10, "-", 0.5f,   false },
        { 11, "-", 0.6f,   false },
        { 12, "-", 0.7f,   false },
        { 13, "-", 0.85f,  false },
        { 14, "-", 1.0f,   false },
        { 15, "-", 1.15f,  false },
        { 16, "-", 1.3f,   false },
        { 17, "-", 1.5f,   false },
        { 20, "-", {},     true },
        // Dismissed (0), the disabled version line (negative) and ids of nothing.
        { 0,  "-", {},     false },
        { -1, "-", {},     false },
        { -5, "-", {},     false },
        { 3,  "-", {},     false },
        { 9,  "-", {},     false },
        { 18, "-", {},     false },
        { 19, "-", {},     false },
        { 21, "-", {},     false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("id " + std::to_string (c.id));
        // The installs are cleared before the new component is made and added after it, so only a
        // refresh can find them, which shows as a height of 402 instead of 368. A fresh component
        // per case keeps an earlier refresh from carrying over.
        installs.clear();
        component.reset();
        component = makeComponent (1);
        // The old SafePointer followed the deleted component to null, so it is pointed at the new
        // one.
        target = component.get();
        component->onZoom = [this] (float z) { zooms.push_back (z); };
        zooms.clear();

        settings.setValue ("skin", "-");
        installs.install (0, { "VST3" });
        installs.install (5, { "CLAP" });

        ViewMenu::handleResult (target, c.id);

        EXPECT_EQ (settings.getValue ("skin"), juce::String (c.storedSkin));
        EXPECT_EQ (zooms, c.zoom.has_value() ? std::vector<float> { *c.zoom } : std::vector<float>());
        EXPECT_EQ (component->getHeight(), c.refresh ? 402 : 368);
    }
}

TEST_F (ViewMenuResult, WithoutAListenerOrAComponentNothingHappens)
{
    // No owner listening: a size does nothing, and nothing else is done in its place.
    component->onZoom = nullptr;
    settings.setValue ("skin", "-");
    ViewMenu::handleResult (target, 13);
    // handleResult stores no size of its own: with onZoom unset the "size" key stays absent.
    EXPECT_FALSE (settings.containsKey ("size"));
    EXPECT_EQ (settings.getValue ("skin"), "-");

    // The component gone while its menu was open: every id does nothing.
    component->onZoom = [this] (float z) { zooms.push_back (z); };
    // Deleting the component nulls target, as when the component goes away while its menu is open.
    component.reset();
    ASSERT_EQ (target.getComponent(), nullptr);

    for (const auto id : { 1, 2, 13, 20 })
        ViewMenu::handleResult (target, id);

    EXPECT_EQ (settings.getValue ("skin"), "-");
    EXPECT_TRUE (zooms.empty());
}
