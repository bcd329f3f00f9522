// The framework's X11 declarations (its table of X functions among them) come with the X
// headers, which only this file sees.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/native/WindowManagerLayer_linux.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
    using Symbols = juce::X11Symbols;

    /** The framework's own entries of the X function table, while layers replace them. Plain
        function pointers cannot carry a layer, so the live layers are listed here. */
    struct Hooks
    {
        Symbols::XMoveResizeWindow moveResize = nullptr;
        Symbols::XSetWMNormalHints setSizeHints = nullptr;
        Symbols::XGetGeometry getGeometry = nullptr;
        Symbols::XTranslateCoordinates translate = nullptr;
        Symbols::XMapWindow map = nullptr;

        std::vector<X11WindowManagerLayer*> layers;

        // The window whose size the framework has just read, before it asks for its position.
        ::Window geometryWindow = 0, geometryRoot = 0;
        unsigned int geometryWidth = 0, geometryHeight = 0;
    };

    Hooks& hooks()
    {
        static Hooks instance;
        return instance;
    }

    X11WindowManagerLayer* layerFor (::Window handle)
    {
        for (auto* layer : hooks().layers)
            if (layer->owns (handle))
                return layer;

        return nullptr;
    }

    void hookedMoveResize (::Display* display, ::Window handle, int x, int y, unsigned int width, unsigned int height)
    {
        if (auto* layer = layerFor (handle))
            layer->moveResize (display, handle, x, y, width, height);
        else
            hooks().moveResize (display, handle, x, y, width, height);
    }

    void hookedSetSizeHints (::Display* display, ::Window handle, XSizeHints* hints)
    {
        auto* layer = layerFor (handle);

        if (layer == nullptr || ! layer->writeSizeHints (display, handle))
            hooks().setSizeHints (display, handle, hints);
    }

    void hookedMap (::Display* display, ::Window handle)
    {
        auto* layer = layerFor (handle);

        if (layer == nullptr || layer->mayShow())
            hooks().map (display, handle);
    }

    Status hookedGetGeometry (::Display* display, ::Drawable drawable, ::Window* root, int* x, int* y,
                              unsigned int* width, unsigned int* height, unsigned int* border, unsigned int* depth)
    {
        auto& h = hooks();
        const auto status = h.getGeometry (display, drawable, root, x, y, width, height, border, depth);
        const auto ours = status != 0 && layerFor ((::Window) drawable) != nullptr;

        h.geometryWindow = ours ? (::Window) drawable : 0;
        h.geometryRoot = ours ? *root : 0;
        h.geometryWidth = ours ? *width : 0;
        h.geometryHeight = ours ? *height : 0;
        return status;
    }

    /** The framework reads a window's bounds as its size, then the screen position of its
        corner: together they are the geometry it is about to take as the window's. */
    Bool hookedTranslate (::Display* display, ::Window source, ::Window destination, int x, int y,
                          int* resultX, int* resultY, ::Window* child)
    {
        auto& h = hooks();
        const auto result = h.translate (display, source, destination, x, y, resultX, resultY, child);
        const auto isBoundsRead = source != 0 && source == h.geometryWindow && destination == h.geometryRoot && x == 0 && y == 0;
        h.geometryWindow = 0;

        if (isBoundsRead && result != 0)
            if (auto* layer = layerFor (source))
                layer->geometryRead (source, { *resultX, *resultY, (int) h.geometryWidth, (int) h.geometryHeight });

        return result;
    }

    void install (X11WindowManagerLayer& layer)
    {
        auto& h = hooks();

        if (h.layers.empty())
        {
            auto* symbols = Symbols::getInstance();
            h.moveResize = std::exchange (symbols->xMoveResizeWindow, hookedMoveResize);
            h.setSizeHints = std::exchange (symbols->xSetWMNormalHints, hookedSetSizeHints);
            h.getGeometry = std::exchange (symbols->xGetGeometry, hookedGetGeometry);
            h.translate = std::exchange (symbols->xTranslateCoordinates, hookedTranslate);
            h.map = std::exchange (symbols->xMapWindow, hookedMap);
        }

        h.layers.push_back (&layer);
    }

    void uninstall (X11WindowManagerLayer& layer)
    {
        auto& h = hooks();
        h.layers.erase (std::remove (h.layers.begin(), h.layers.end(), &layer), h.layers.end());

        if (h.layers.empty())
        {
            auto* symbols = Symbols::getInstance();
            symbols->xMoveResizeWindow = h.moveResize;
            symbols->xSetWMNormalHints = h.setSizeHints;
            symbols->xGetGeometry = h.getGeometry;
            symbols->xTranslateCoordinates = h.translate;
            symbols->xMapWindow = h.map;
        }
    }

    /** The window's peer with this X window. While the framework recreates a native window,
        the component has two: the old one, which getPeer() still gives, and the new one. */
    juce::ComponentPeer* peerWithHandle (const juce::Component& window, ::Window handle)
    {
        if (handle == 0)
            return nullptr;

        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                if (&peer->getComponent() == &window && (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == handle)
                    return peer;

        return nullptr;
    }
} // namespace

std::unique_ptr<WindowManagerLayer> WindowManagerLayer::attachTo (juce::ResizableWindow& window)
{
    if (! juce::XWindowSystem::getInstance()->isX11Available())
        return nullptr;

    return std::make_unique<X11WindowManagerLayer> (window);
}

X11WindowManagerLayer::X11WindowManagerLayer (juce::ResizableWindow& windowToUse)
    : window (windowToUse)
{
    install (*this);
    window.addComponentListener (this);
}

X11WindowManagerLayer::~X11WindowManagerLayer()
{
    window.removeComponentListener (this);
    uninstall (*this);
}

unsigned long X11WindowManagerLayer::windowHandle() const
{
    if (auto* peer = window.getPeer())
        return (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    return 0;
}

bool X11WindowManagerLayer::owns (unsigned long handle) const
{
    return peerWithHandle (window, handle) != nullptr;
}

juce::Rectangle<int> X11WindowManagerLayer::toLogical (juce::Rectangle<int> physical)
{
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);
}

void X11WindowManagerLayer::moveResize (void* display, unsigned long handle, int x, int y, unsigned int width, unsigned int height)
{
    // The framework took off the frame it knew of; with static gravity the manager wants the
    // client area's own corner.
    juce::BorderSize<int> frame;

    if (auto* peer = peerWithHandle (window, handle))
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = known->multipliedBy (peer->getPlatformScaleFactor());

    const juce::Rectangle<int> bounds (x + frame.getLeft(), y + frame.getTop(), (int) width, (int) height);
    ledger.requested (handle, bounds);

    // The hints go first, so the manager weighs the request against limits that allow it.
    writeSizeHints (display, handle);
    hooks().moveResize (static_cast<::Display*> (display), handle, bounds.getX(), bounds.getY(), width, height);
}

bool X11WindowManagerLayer::writeSizeHints (void* display, unsigned long handle)
{
    auto* peer = peerWithHandle (window, handle);

    if (peer == nullptr)
        return false;

    XSizeHints hints {};
    hints.flags = PWinGravity | USPosition | USSize;
    hints.win_gravity = StaticGravity;

    const auto bounds = ledger.latest (handle).value_or (juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds()));
    hints.x = bounds.getX();
    hints.y = bounds.getY();
    hints.width = bounds.getWidth();
    hints.height = bounds.getHeight();

    const auto factor = peer->getPlatformScaleFactor();
    const auto physical = [factor] (int size) { return juce::jmax (1, (int) (factor * size)); };

    if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) == 0)
    {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = bounds.getWidth();
        hints.min_height = hints.max_height = bounds.getHeight();
    }
    else if (const auto* limits = peer->getConstrainer())
    {
        // The window's own limits, not less the frame; never against the program's own request.
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = juce::jmin (physical (limits->getMinimumWidth()), bounds.getWidth());
        hints.min_height = juce::jmin (physical (limits->getMinimumHeight()), bounds.getHeight());
        hints.max_width = juce::jmax (physical (limits->getMaximumWidth()), bounds.getWidth());
        hints.max_height = juce::jmax (physical (limits->getMaximumHeight()), bounds.getHeight());
    }

    hooks().setSizeHints (static_cast<::Display*> (display), handle, &hints);
    return true;
}

bool X11WindowManagerLayer::mayShow() const
{
    return window.isVisible();
}

bool X11WindowManagerLayer::updateHeld (unsigned long handle)
{
    using namespace juce::XWindowSystemUtilities;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto nowHeld = false;

    if (display != nullptr && handle != 0)
    {
        const ScopedXLock lock;
        const auto state = Atoms::getIfExists (display, "_NET_WM_STATE");

        if (state != None)
        {
            const Atom holding[] { Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                   Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                                   Atoms::getIfExists (display, "_NET_WM_STATE_FULLSCREEN") };

            // Far more entries than the states a manager defines.
            const GetXProperty property (display, (::Window) handle, state, 0, 64, false, XA_ATOM);

            if (property.success && property.actualType == XA_ATOM && property.actualFormat == 32)
            {
                for (unsigned long i = 0; i < property.numItems && ! nowHeld; ++i)
                {
                    long atom = 0;
                    std::memcpy (&atom, property.data + i * sizeof (long), sizeof (long));
                    nowHeld = std::any_of (std::begin (holding), std::end (holding),
                                           [atom] (Atom a) { return a != None && (long) a == atom; });
                }
            }
        }
    }

    // Let go: the manager gives the window a size of its own now (in a step or several), and
    // the window gets the rules' size back once that has been taken as the user's.
    if (held != nowHeld)
        releasing = held;

    held = nowHeld;
    return held;
}

bool X11WindowManagerLayer::holdsSize()
{
    return updateHeld (windowHandle());
}

void X11WindowManagerLayer::geometryRead (unsigned long handle, juce::Rectangle<int> bounds)
{
    updateHeld (handle);
    lastSight = Sight { handle, bounds, ledger.observed (handle, bounds) };
}

bool X11WindowManagerLayer::isUsersResize() const
{
    // Only a geometry the framework has just read from the server can be the user's; any other
    // change of size is the program's own. Compared as the framework rounds it into the
    // window's bounds: at a scale factor of 2 an odd physical size has no exact logical one.
    if (! lastSight.has_value() || lastSight->verdict != ResizeLedger::Verdict::users || lastSight->handle != windowHandle())
        return false;

    const auto seen = toLogical (lastSight->bounds);
    return seen.getWidth() == window.getWidth() && seen.getHeight() == window.getHeight();
}

void X11WindowManagerLayer::componentMovedOrResized (juce::Component&, bool, bool)
{
    const auto sight = std::exchange (lastSight, std::nullopt);

    if (! sight.has_value() || sight->handle != windowHandle() || toLogical (sight->bounds) != window.getScreenBounds())
        return;

    // The manager's own size for the window it let go of: the window has stored it (its
    // resized() ran first), and may now take the rules' size. A step of the manager's that only
    // moves the window, or repeats an earlier size, is not that size yet.
    if (releasing && sight->verdict == ResizeLedger::Verdict::users)
    {
        releasing = false;

        if (onReleased != nullptr)
            onReleased();

        return;
    }

    if (sight->verdict != ResizeLedger::Verdict::stale)
        return;

    // A manager that holds the window maximised or full screen refuses every other size; one
    // that tiles it answers each request with the tile, which the bound on repeats ends.
    if (held)
        return;

    if (const auto again = ledger.repeatRequest())
        window.setBounds (toLogical (*again));
}
