#pragma once

#include "catalogue/ProductState.h"
#include "screen/SkinButton.h"
#include "skin/LookAndFeel.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qiro
{

/** The product list screen, laid out at a fixed design width of 920 units and a height of
    334 + 34 * max (1, shown rows). */
class MainComponent : public juce::Component,
                      private juce::Timer
{
public:
    /** One line of the list: a product's name and its installed formats. */
    class Row : public juce::Component
    {
    public:
        explicit Row (int catalogueIndex);
        ~Row() override;

        /** Probes the product again, stores the state and repaints. */
        void update();

        void paint (juce::Graphics&) override;

        bool isFirst = true;
        ProductState state;
        const int index;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    explicit MainComponent (juce::PropertySet& settings);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (float)> onZoom;
    std::function<void()> onHeightChanged;

    static constexpr int designWidth = 920;

    /** Builds the view menu and carries out its result (screen/ViewMenu.h). */
    struct ViewMenu;

    /** The design height for a number of shown rows. */
    static constexpr int designHeightFor (int shownRows) noexcept
    {
        return 334 + 34 * (shownRows > 1 ? shownRows : 1);
    }

private:
    friend class MainComponentTestAccess;

    void setSkin (int skin);
    void refresh();
    void relayout();
    void timerCallback() override;
    void showViewMenu();

    juce::PropertySet& settings;
    LookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 650 };
    SkinButton skinButton;
    juce::OwnedArray<Row> rows;
    int tick = 0;
    int visibleRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace qiro
