#include "screen/MainComponent.h"

#include "catalogue/Catalogue.h"
#include "skin/Palette.h"

namespace qiro
{

namespace
{
    constexpr int timerIntervalMs = 250;

    /** Every eighth tick, every two seconds, probes the products again. */
    constexpr int ticksPerProbeMask = 7;
} // namespace

MainComponent::MainComponent (juce::PropertySet& settingsToUse)
    : settings (settingsToUse)
{
    // The framework makes its tooltip window opaque, and the screen beneath an opaque child is
    // not painted: the tip's rounded corners would show a cleared buffer, and its translucent
    // fill would blend over that instead of over the screen.
    tooltipWindow.setOpaque (false);

    setSkin (settings.getIntValue ("skin", 1) != 0 ? 1 : 0);

    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    skinButton.onClick = [this] { showViewMenu(); };
    addAndMakeVisible (skinButton);

    const auto productCount = (int) catalogue().size();

    for (int i = 0; i < productCount; ++i)
        addAndMakeVisible (rows.add (std::make_unique<Row> (i)));

    refresh();
    startTimer (timerIntervalMs);
}

MainComponent::~MainComponent()
{
    // Nothing may use the look-and-feel member once the members start going.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::setSkin (int skin)
{
    currentSkin = skin;
    lookAndFeel.applySkin();
    settings.setValue ("skin", skin);
    sendLookAndFeelChange();
    repaint();
}

void MainComponent::refresh()
{
    for (auto* row : rows)
        row->update();

    relayout();
    repaint();
}

void MainComponent::relayout()
{
    int shown = 0;

    for (auto* row : rows)
    {
        const auto isShown = ! row->state.formats.isEmpty();
        row->isFirst = (shown == 0);
        row->setVisible (isShown);

        if (isShown)
            ++shown;
    }

    const auto height = designHeightFor (shown);
    auto boundsChange = getHeight() != height;

    if (shown != visibleRows)
    {
        visibleRows = shown;
        boundsChange = true;
    }

    // The window resizes only when the row count changed (also 0 <-> 1, where the height
    // stays) or the height is not yet the design height, never merely for new formats.
    if (boundsChange)
    {
        setBounds (getX(), getY(), designWidth, height);

        if (onHeightChanged)
            onHeightChanged();
    }

    resized();
    repaint();
}

void MainComponent::resized()
{
    skinButton.setBounds (870, 16, 26, 26);

    int k = 0;

    for (auto* row : rows)
        if (row->isVisible())
            row->setBounds (24, 246 + 34 * k++, 872, 34);
}

void MainComponent::timerCallback()
{
    if ((++tick & ticksPerProbeMask) != 0)
        return;

    for (auto* row : rows)
        if (productState (catalogue()[(size_t) row->index]).formats != row->state.formats)
            row->update();

    relayout();
}

} // namespace qiro
