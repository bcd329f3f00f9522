#include "app/KorvelaApplication.h"

#include "app/Icon.h"
#include "app/WindowManagerLayer.h"
#include "screen/UserArea.h"

#include <cmath>
#include <utility>

namespace
{
    constexpr float minimumScale = 0.5f;
    constexpr float maximumScale = 2.0f;

    /** The height used when the content is not the scaler: one row or none. */
    constexpr int fallbackDesignHeight = 368;

    /** Space kept free above the window, for the desktop's own bars. */
    constexpr int topMargin = 32;

    /** A requested scale within the range; an unreadable value counts as the default 1. */
    float clampScale (float requested) noexcept
    {
        if (std::isnan (requested))
            return 1.0f;

        return juce::jlimit (minimumScale, maximumScale, requested);
    }
} // namespace

KorvelaApplication::Window::Window (const juce::String& name, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons, true),
      settings (settingsToUse)
{
    // applyingScale stays true until the saved scale is applied, so no layout of the
    // construction counts as a hand resize.
    const auto savedScale = settings.getDoubleValue ("size", 1.0);

    // From here on the desktop's window manager sees the window's own bounds and limits.
    windowManager = WindowManagerLayer::attachTo (*this);

    if (windowManager != nullptr)
        windowManager->onReleased = [this]
        {
            if (std::exchange (sizeWaiting, false))
                setScale (scale);
        };

    setUsingNativeTitleBar (true);

    auto scaler = std::make_unique<Scaler> (settings);
    auto& content = scaler->content;
    setContentOwned (scaler.release(), true);

    setResizable (true, true);

    content.onZoom = [this] (float requested) { setScale (requested); };
    content.onHeightChanged = [this] { setScale (scale); };

    applyingScale = false;
    setScale ((float) savedScale);

    // Centring and showing lay the window out again on some platforms (showing re-applies
    // the look-and-feel, which calls resized); neither is the user's resize.
    const juce::ScopedValueSetter<bool> placing (applyingScale, true);

    // The framework centres in the display's usable area, which setScale has just brought up
    // to date with the desktop's panels.
    centreWithSize (getWidth(), getHeight());

    // The native window is final now (the title bar and resizability recreate it), so the
    // desktop's task switcher and title bar can be given the program's picture.
    if (auto* peer = getPeer())
        peer->setIcon (qiro::createAppIcon (48));

    setVisible (true);
}

KorvelaApplication::Window::~Window()
{
    // The content's callbacks point at this window: let them go while it is still whole.
    // Its destruction hands the default look-and-feel back, which lays this window out once
    // more; that is no resize of the user's either.
    applyingScale = true;
    clearContentComponent();
}

void KorvelaApplication::Window::setScale (float requestedScale)
{
    auto* scaler = dynamic_cast<Scaler*> (getContentComponent());
    const auto designHeight = scaler != nullptr ? scaler->content.getHeight() : fallbackDesignHeight;

    scale = clampScale (requestedScale);

    // The resizes below call resized(); they are the zoom rules' own, not the user's.
    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    // The limits keep the window on the display's usable area too: as the panels are now.
    qiro::updateUsableAreas();

    setResizeLimits (juce::roundToInt ((float) qiro::MainComponent::designWidth * minimumScale), designHeight / 2,
                     juce::roundToInt ((float) qiro::MainComponent::designWidth * maximumScale), 2 * designHeight);

    // A maximised or full-screen window keeps the manager's size whatever is asked; the rules'
    // size waits until the manager lets go, at the scale and design height of that moment.
    sizeWaiting = windowManager != nullptr && windowManager->holdsSize();

    if (! sizeWaiting)
        applySize (designHeight);

    // A window that was cut to a small display may keep its size while the design height
    // changes; the content must be fitted again all the same.
    if (scaler != nullptr)
        scaler->resized();
}

void KorvelaApplication::Window::applySize (int designHeight)
{
    // The applied scale is lowered to what fits the display; the requested one is kept.
    auto applied = scale;

    if (const auto fit = qiro::fitScale (qiro::userAreaFor (*this), designHeight))
        applied = juce::jmax (minimumScale, juce::jmin (*fit, scale));

    const auto border = getContentComponentBorder();
    setBounds (getX(), getY(),
               juce::roundToInt ((float) qiro::MainComponent::designWidth * applied) + border.getLeftAndRight(),
               juce::roundToInt ((float) designHeight * applied) + border.getTopAndBottom());

    if (isOnDesktop())
    {
        const auto area = qiro::userAreaFor (*this);

        if (area.getWidth() > 0 && area.getHeight() > 0)
        {
            const auto bounds = getBounds();
            const auto room = juce::jmax (0, area.getHeight() - topMargin);

            setBounds (juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - bounds.getWidth()), bounds.getX()),
                       juce::jlimit (area.getY() + topMargin, area.getY() + topMargin + juce::jmax (0, room - bounds.getHeight()), bounds.getY()),
                       juce::jmin (bounds.getWidth(), area.getWidth()),
                       juce::jmin (bounds.getHeight(), room));
        }
    }
}

void KorvelaApplication::Window::resized()
{
    juce::DocumentWindow::resized();

    if (applyingScale)
        return;

    // Under a window manager the native window takes the sizes the program asked for some time
    // later, and older ones on the way: only a size the user made counts.
    if (windowManager != nullptr && ! windowManager->isUsersResize())
        return;

    auto* scaler = dynamic_cast<Scaler*> (getContentComponent());

    if (scaler == nullptr)
        return;

    // Any resize that the zoom rules did not make is the user's: remember its scale.
    scale = qiro::scaleToFit ((float) scaler->getWidth(), (float) scaler->getHeight(), scaler->content.getHeight());
    settings.setValue ("size", (double) scale);
}

void KorvelaApplication::Window::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
