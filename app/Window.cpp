#include "app/KorvelaApplication.h"

#include "app/Icon.h"
#include "app/WindowManagerLayer.h"
#include "screen/UserArea.h"


KorvelaApplication::Window::Window (const juce::String& name, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons, true),
      settings (settingsToUse)
{
    // applyingScale stays true until the saved scale is applied, so no layout of the
    // construction counts as a hand resize.
    const auto savedScale = settings.getDoubleValue ("size", 1.0);

    // From here on the desktop's window manager sees the window's own bounds and limits.
    windowManager = WindowManagerLayer::attachTo (*this, sizing);

    if (windowManager != nullptr)
        windowManager->onHoldingSeen = [this] (bool heldNow, juce::Rectangle<int> boundsNow)
        {
            apply (sizing.holdingSeen (heldNow, boundsNow, placement()));
        };

    setUsingNativeTitleBar (true);

    auto scaler = std::make_unique<Scaler> (settings);
    auto& content = scaler->content;
    setContentOwned (scaler.release(), true);

    setResizable (true, true);

    content.onZoom = [this] (float requested) { setScale (requested); };
    content.onHeightChanged = [this] { setScale (sizing.requestedScale()); };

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
    // The limits keep the window on the display's usable area too: as the panels are now.
    qiro::updateUsableAreas();

    apply (sizing.rulesWant (requestedScale, placement()));

    // A window that was cut to a small display, or that the manager holds, may keep its size
    // while the design height changes; the content must be fitted again all the same.
    if (auto* scaler = dynamic_cast<Scaler*> (getContentComponent()))
        scaler->resized();
}

WindowSizing::Placement KorvelaApplication::Window::placement()
{
    WindowSizing::Placement now;

    if (auto* peer = getPeer())
        now.nativeWindow = (WindowSizing::WindowId) (juce::pointer_sized_uint) peer->getNativeHandle();

    now.bounds = getBounds();

    if (auto* scaler = dynamic_cast<Scaler*> (getContentComponent()))
    {
        now.contentSize = juce::Point<int> (scaler->getWidth(), scaler->getHeight());
        now.designHeight = scaler->content.getHeight();
    }

    now.userArea = qiro::userAreaFor (*this);
    now.border = getContentComponentBorder();
    return now;
}

void KorvelaApplication::Window::apply (const WindowSizing::Actions& actions)
{
    if (actions.store.has_value())
        settings.setValue ("size", (double) *actions.store);

    // The changes below call resized() and moved(); they are the window's own, not the user's.
    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    if (const auto& limits = actions.limits)
        setResizeLimits (limits->minimumWidth, limits->minimumHeight, limits->maximumWidth, limits->maximumHeight);

    if (const auto& size = actions.size)
    {
        setBounds (getX(), getY(), size->x, size->y);

        if (isOnDesktop())
            setBounds (WindowSizing::keptOnScreen (getBounds(), qiro::userAreaFor (*this)));
    }

    if (const auto& again = actions.askAgain)
        setBounds (juce::Desktop::getInstance().getDisplays().physicalToLogical (*again));
}

void KorvelaApplication::Window::reportChangeWithoutLayer()
{
    // The framework's own handling of the native window: each change it reports is the
    // native window's, and its maximised state is the manager's hold.
    if (windowManager == nullptr && ! applyingScale)
        sizing.seen (placement().nativeWindow, getBounds(), getBounds(), isFullScreen());
}

void KorvelaApplication::Window::resized()
{
    juce::DocumentWindow::resized();

    reportChangeWithoutLayer();
    apply (sizing.resized (placement(), applyingScale));
}

void KorvelaApplication::Window::moved()
{
    juce::DocumentWindow::moved();

    reportChangeWithoutLayer();
    apply (sizing.moved (placement(), applyingScale));
}

void KorvelaApplication::Window::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
