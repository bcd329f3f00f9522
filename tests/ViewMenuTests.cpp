#include "ScreenFixture.h"

#include "screen/ViewMenu.h"

using ViewMenu = qiro::MainComponent::ViewMenu;
using R = juce::Rectangle<int>;

namespace
{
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

    EXPECT_NEAR (ViewMenu::fitLimit (R (0, 0, 1366, 728), 436), 1.4684f, 0.0001f);
    EXPECT_NEAR (ViewMenu::fitLimit (R (0, 0, 1280, 680), 674), 0.9149f, 0.0001f);
}

TEST (ViewMenu, ItemsInOrder)
{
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
    struct Case { const char* what; R area; int height; int firstTooBig; };

    const std::vector<Case> cases {
        { "1366 x 728, three rows: 150 % is too big", R (0, 0, 1366, 728), 436, 17 },
        { "1280 x 680, ten rows: 100 % and up", R (0, 0, 1280, 680), 674, 14 },
        { "1920 x 1040, three rows: everything fits", R (0, 0, 1920, 1040), 436, 18 },
        { "no display information: everything", R(), 436, 18 },
        { "a display smaller than 50 %: 50 % still offered", R (0, 0, 300, 200), 1388, 11 },
        { "just fitting 85 % is offered", R (0, 0, 16 + 782, 64 + 313), 368, 14 },
    };

    for (const auto& c : cases)
    {
        const auto items = itemsOf (ViewMenu::build (1, 1.0f, c.height, c.area));

        for (int id = 10; id <= 17; ++id)
        {
            const auto* item = find (items, id);
            ASSERT_NE (item, nullptr) << c.what;

            const auto fits = id < c.firstTooBig;
            const auto percent = juce::roundToInt (ViewMenu::sizes[(size_t) (id - 10)] * 100.0f);

            EXPECT_EQ (item->enabled, fits) << c.what << ", id " << id;
            EXPECT_EQ (item->text, juce::String (percent) + " %" + (fits ? "" : "  (BIGGER THAN THIS SCREEN)"))
                << c.what << ", id " << id;
        }
    }
}

TEST (ViewMenu, TicksTheSkinAndTheSizeWithinTwoHundredths)
{
    struct Case { int skin; float scale; int tickedSize; };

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
    juce::Component::SafePointer<qiro::MainComponent> target { component.get() };
    std::vector<float> zooms;

    ViewMenuResult()
    {
        component->onZoom = [this] (float z) { zooms.push_back (z); };
    }
};

TEST_F (ViewMenuResult, PickedSizesGoToOnZoom)
{
    for (int id = 10; id <= 17; ++id)
        ViewMenu::handleResult (target, id);

    EXPECT_EQ (zooms, std::vector<float> (ViewMenu::sizes.begin(), ViewMenu::sizes.end()));
    EXPECT_EQ (zooms, (std::vector<float> { 0.5f, 0.6f, 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f }));

    // Without an owner listening, a size does nothing.
    component->onZoom = nullptr;
    ViewMenu::handleResult (target, 13);
    EXPECT_FALSE (settings.containsKey ("size"));
}

TEST_F (ViewMenuResult, PickedSkinsAreAppliedAndStored)
{
    ViewMenu::handleResult (target, 2);
    EXPECT_EQ (qiro::currentSkin, 0);
    EXPECT_EQ (settings.getIntValue ("skin", -1), 0);

    ViewMenu::handleResult (target, 1);
    EXPECT_EQ (qiro::currentSkin, 1);
    EXPECT_EQ (settings.getIntValue ("skin", -1), 1);
}

TEST_F (ViewMenuResult, RefreshProbesAtOnce)
{
    ASSERT_EQ (component->getHeight(), 368);

    installs.install (0, { "VST3" });
    installs.install (5, { "CLAP" });
    ViewMenu::handleResult (target, 20);

    EXPECT_EQ (component->getHeight(), 402);
    EXPECT_TRUE (zooms.empty());
}

TEST_F (ViewMenuResult, DismissedDisabledUnknownAndDeletedDoNothing)
{
    // Skin 0 in the settings tells whether a skin item was carried out.
    ViewMenu::handleResult (target, 2);
    installs.install (3, { "APP" });
    installs.install (4, { "APP" });

    for (const auto id : { 0, -1, -5, 3, 9, 18, 19, 21 })
        ViewMenu::handleResult (target, id);

    EXPECT_TRUE (zooms.empty());
    EXPECT_EQ (settings.getIntValue ("skin", -1), 0);
    EXPECT_EQ (component->getHeight(), 368) << "no refresh";

    component.reset();
    ASSERT_EQ (target.getComponent(), nullptr);

    for (const auto id : { 1, 13, 20 })
        ViewMenu::handleResult (target, id);

    EXPECT_EQ (settings.getIntValue ("skin", -1), 0);
    EXPECT_TRUE (zooms.empty());
}
