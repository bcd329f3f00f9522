/*
 * Builds the skin button's popup menu from plain values and applies the picked item to the main
 * component. showViewMenu passes the current skin, the scale shown, the height and the display's
 * usable area to build, then shows the menu asynchronously. The callback holds only a SafePointer,
 * so when the component is deleted while the menu is open, handleResult does nothing.
 */
#include "screen/ViewMenu.h"

#include "screen/UserArea.h"
#include "skin/Palette.h"

namespace qiro
{

float MainComponent::ViewMenu::fitLimit (juce::Rectangle<int> userArea, int designHeight)
{
    // Examples: a fit of 2.087 gives 2.001, enabling every preset; a fit of 0.4 is raised to 0.5
    // and gives 0.501, leaving only 50 % enabled.
    const auto fit = fitScale (userArea, designHeight);

    // 2.001 lies above the largest preset, 1.5, so without a fit every size stays enabled.
    if (! fit.has_value())
        return 2.001f;

    // A size counts as fitting up to a hair above the fit scale, so that rounding in the fit
    // never disables the size that just fits.
    return juce::jlimit (0.5f, 2.0f, *fit) + 0.001f;
}

juce::PopupMenu MainComponent::ViewMenu::build (int skin, float currentScale, int designHeight, juce::Rectangle<int> userArea)
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("SKIN");
    // Skin 1 is SPACE and 0 is QIRO, the same mapping that handleResult uses.
    menu.addItem (skinSpace, "SPACE", true, skin == 1);
    menu.addItem (skinQiro, "QIRO", true, skin == 0);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const auto limit = fitLimit (userArea, designHeight);

    for (size_t k = 0; k < sizes.size(); ++k)
    {
        const auto size = sizes[k];
        const auto fits = size <= limit;
        const auto text = juce::String (juce::roundToInt (size * 100.0f)) + " %"
                          + (fits ? "" : "  (BIGGER THAN THIS SCREEN)");

        // A scale within 0.02 of a preset ticks it: a drag to 1.01 still ticks 100 %. The presets
        // lie at least 0.1 apart, so at most one is ticked.
        menu.addItem (firstSize + (int) k, text, fits, std::abs (currentScale - size) < 0.02f);
    }

    menu.addSeparator();
    menu.addItem (refresh, "REFRESH THE LIST");
    // The id -1 and disabled, so picking it cannot happen; it only shows the name and version.
    menu.addItem (versionLine,
                  juce::String (JUCE_APPLICATION_NAME_STRING) + " " + JUCE_APPLICATION_VERSION_STRING + "  |  QUENDAL",
                  false, false);

    return menu;
}

void MainComponent::ViewMenu::handleResult (const juce::Component::SafePointer<MainComponent>& target, int id)
{
    auto* component = target.getComponent();

    if (component == nullptr || id <= 0)
        return;

    if (id == skinSpace)
        component->setSkin (1);
    else if (id == skinQiro)
        component->setSkin (0);
    else if (id == refresh)
        component->refresh();
    else if (id >= firstSize && id < firstSize + (int) sizes.size())
    {
        // The preset value goes to the owner as a scale; with no onZoom set, picking a size does
        // nothing.
        if (component->onZoom != nullptr)
            component->onZoom (sizes[(size_t) (id - firstSize)]);
    }
}

void MainComponent::showViewMenu()
{
    // The scaler's transform carries the scale at which the component is shown.
    auto menu = ViewMenu::build (currentSkin, getTransform().mat00, getHeight(), userAreaFor (*this));

    // Anchored to the skin button, so the menu opens beside it.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinButton),
                        [target = SafePointer<MainComponent> (this)] (int id) { ViewMenu::handleResult (target, id); });
}

} // namespace qiro
