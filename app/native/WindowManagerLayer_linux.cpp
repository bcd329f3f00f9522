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
        // Set only while at least one layer is live: the hooked functions call these without a
        // null check, and they sit in the table only in that time.
        Symbols::XMoveResizeWindow moveResize = nullptr;
        Symbols::XSetWMNormalHints setSizeHints = nullptr;
        Symbols::XGetGeometry getGeometry = nullptr;
        Symbols::XTranslateCoordinates translate = nullptr;
        Symbols::XMapWindow map = nullptr;
        Symbols::XGetWindowProperty getProperty = nullptr;

        // In install order; layerFor returns the first layer whose window owns a handle.
        std::vector<X11WindowManagerLayer*> layers;

        // The window whose size the framework has just read, before it asks for its position.
        ::Window geometryWindow = 0, geometryRoot = 0;
        // Filled by hookedGetGeometry only after a successful read of a window some layer owns,
        // and zeroed otherwise; hookedTranslate clears geometryWindow on every call, so a size and
        // a position pair up only when the two calls come back to back.
        unsigned int geometryWidth = 0, geometryHeight = 0;
    };

    // One shared instance, built on first use, for all layers and all hooked functions.
    Hooks& hooks()
    {
        static Hooks instance;
        return instance;
    }

    // Each layer's owns() scans every peer, so a hooked call costs about layers times peers.
    X11WindowManagerLayer* layerFor (::Window handle)
    {
        for (auto* layer : hooks().layers)
            if (layer->owns (handle))
                return layer;

        return nullptr;
    }

    // An owned window's request goes wholly to its layer, which calls the saved original itself
    // with a corrected position, or not at all; other windows pass through unchanged.
    void hookedMoveResize (::Display* display, ::Window handle, int x, int y, unsigned int width, unsigned int height)
    {
        if (auto* layer = layerFor (handle))
            layer->moveResize (display, handle, x, y, width, height);
        else
            hooks().moveResize (display, handle, x, y, width, height);
    }

    // The framework's hints go through only when no layer owns the handle or the layer found no
    // peer for it; a layer that returns true may have written its own hints or, when sizing leaves
    // the window alone, none.
    void hookedSetSizeHints (::Display* display, ::Window handle, XSizeHints* hints)
    {
        auto* layer = layerFor (handle);

        if (layer == nullptr || ! layer->writeSizeHints (display, handle))
            hooks().setSizeHints (display, handle, hints);
    }

    // Mapping an owned window is skipped while its component is not visible.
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
        // The original runs first, and its results are kept only on success for an owned window;
        // for example a read of 800×600 under some root stores that size and root for the next
        // translate.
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
        // Example: getGeometry on an owned window gives 800×600, then translating its (0,0) into
        // that root gives (100, 50), so the layer is told {100, 50, 800, 600}; any other translate
        // in between clears geometryWindow and breaks the pair.
        const auto isBoundsRead = source != 0 && source == h.geometryWindow && destination == h.geometryRoot && x == 0 && y == 0;
        h.geometryWindow = 0;

        if (isBoundsRead && result != 0)
            if (auto* layer = layerFor (source))
                layer->geometryRead (source, { *resultX, *resultY, (int) h.geometryWidth, (int) h.geometryHeight });

        return result;
    }

    /** The framework reads the manager's state of a window whenever the desktop announces a
        change of it. */
    int hookedGetProperty (::Display* display, ::Window handle, Atom property, long offset, long length, Bool shouldDelete,
                           Atom requestedType, Atom* actualType, int* actualFormat, unsigned long* numItems,
                           unsigned long* bytesLeft, unsigned char** data)
    {
        const auto result = hooks().getProperty (display, handle, property, offset, length, shouldDelete, requestedType,
                                                 actualType, actualFormat, numItems, bytesLeft, data);

        // The None check keeps a property of None from matching when the atom lookup yields None.
        if (result == Success && property != None)
            if (auto* layer = layerFor (handle))
                if (property == juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WM_STATE"))
                    layer->holdingRead (handle);

        return result;
    }

    // The first layer saves the framework's entries and puts the hooks in their place; later
    // layers only join the list.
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
            h.getProperty = std::exchange (symbols->xGetWindowProperty, hookedGetProperty);
        }

        h.layers.push_back (&layer);
    }

    // Paired with install through the constructor and destructor; the saved entries go back only
    // when the last layer leaves.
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
            symbols->xGetWindowProperty = h.getProperty;
        }
    }

    /** The window's peer with this X window. While the framework recreates a native window,
        the component has two: the old one, which getPeer() still gives, and the new one. */
    juce::ComponentPeer* peerWithHandle (const juce::Component& window, ::Window handle)
    {
        // Zero never names a peer's window.
        if (handle == 0)
            return nullptr;

        // Matches on both the component and the native handle, so during recreation the new X
        // window is found although getPeer() still returns the old peer.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                if (&peer->getComponent() == &window && (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == handle)
                    return peer;

        return nullptr;
    }
} // namespace

// Without X11 the window gets no layer and the table is not touched.
std::unique_ptr<WindowManagerLayer> WindowManagerLayer::attachTo (juce::ResizableWindow& window, WindowSizing& sizing)
{
    if (! juce::XWindowSystem::getInstance()->isX11Available())
        return nullptr;

    return std::make_unique<X11WindowManagerLayer> (window, sizing);
}

X11WindowManagerLayer::X11WindowManagerLayer (juce::ResizableWindow& windowToUse, WindowSizing& sizingToUse)
    : window (windowToUse), sizing (sizingToUse)
{
    // The hooks stay in the table for the whole life of the layer.
    install (*this);
}

X11WindowManagerLayer::~X11WindowManagerLayer()
{
    uninstall (*this);
}

// True for both the old and the new X window while the framework recreates one.
bool X11WindowManagerLayer::owns (unsigned long handle) const
{
    return peerWithHandle (window, handle) != nullptr;
}

// Bounds read from X are physical pixels; sizing is given them in logical units as well.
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

    // Example: with a known frame of left 4 and top 24 at scale factor 2, the frame becomes 8 and
    // 48, so x 100, y 50 becomes (108, 98); width and height pass unchanged.
    const juce::Rectangle<int> bounds (x + frame.getLeft(), y + frame.getTop(), (int) width, (int) height);

    // Neither recorded nor forwarded: the window stays where the manager keeps it.
    if (sizing.leavesWindowAlone())
        return;

    // Recorded first so that writeSizeHints below takes this request as the latest.
    sizing.requested (handle, bounds);

    // The hints go first, so the manager weighs the request against limits that allow it.
    writeSizeHints (display, handle);
    // The saved original, so the call does not come back into hookedMoveResize.
    hooks().moveResize (static_cast<::Display*> (display), handle, bounds.getX(), bounds.getY(), width, height);
}

bool X11WindowManagerLayer::writeSizeHints (void* display, unsigned long handle)
{
    // False only here, which lets hookedSetSizeHints pass the framework's own hints on.
    auto* peer = peerWithHandle (window, handle);

    if (peer == nullptr)
        return false;

    if (sizing.leavesWindowAlone())
        return true;

    XSizeHints hints {};
    hints.flags = PWinGravity | USPosition | USSize;
    // Static gravity matches the corner correction in moveResize: the position given is the client
    // area's, not the frame's.
    hints.win_gravity = StaticGravity;

    // Without a recorded request, the peer's logical bounds are turned into physical ones.
    const auto bounds = sizing.latestRequest (handle).value_or (juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds()));
    hints.x = bounds.getX();
    hints.y = bounds.getY();
    hints.width = bounds.getWidth();
    hints.height = bounds.getHeight();

    const auto factor = peer->getPlatformScaleFactor();
    // At least 1; for example a factor of 1.5 turns 300 into 450, and a limit of 0 into 1.
    const auto physical = [factor] (int size) { return juce::jmax (1, (int) (factor * size)); };

    // A fixed-size window gets a minimum and maximum equal to its bounds, so the manager cannot
    // resize it.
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
        // Example: a minimum of 400 at factor 2 gives 800, but a requested width of 600 lowers it
        // to 600, so the request always lies within the hints.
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
    // The component's visibility decides, not whether the X window is already mapped.
    return window.isVisible();
}

bool X11WindowManagerLayer::readHeld (unsigned long handle)
{
    using namespace juce::XWindowSystemUtilities;

    // False when there is no display, no window, or the state atom was never interned.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || handle == 0)
        return false;

    // Held through the atom lookups and the property read below.
    const ScopedXLock lock;
    const auto state = Atoms::getIfExists (display, "_NET_WM_STATE");

    if (state == None)
        return false;

    const Atom holding[] { Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                           Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                           Atoms::getIfExists (display, "_NET_WM_STATE_FULLSCREEN") };

    // Read past the framework's table: this read is the layer's own, not an announced change.
    Atom actualType = None;
    // Going through the table would also make hookedGetProperty call holdingRead, which calls
    // readHeld again.
    int actualFormat = 0;
    unsigned long numItems = 0, bytesLeft = 0;
    unsigned char* data = nullptr;

    // Far more entries than the states a manager defines.
    const auto status = hooks().getProperty (display, (::Window) handle, state, 0, 64, False, XA_ATOM,
                                             &actualType, &actualFormat, &numItems, &bytesLeft, &data);
    auto held = false;

    // Xlib hands format-32 items back as an array of long, so each item is copied at a stride of
    // sizeof (long), not 4 bytes.
    if (status == Success && data != nullptr && actualType == XA_ATOM && actualFormat == 32)
    {
        for (unsigned long i = 0; i < numItems && ! held; ++i)
        {
            long atom = 0;
            std::memcpy (&atom, data + i * sizeof (long), sizeof (long));
            // Atoms that were never interned are None and match nothing.
            held = std::any_of (std::begin (holding), std::end (holding),
                                [atom] (Atom a) { return a != None && (long) a == atom; });
        }
    }

    // Freed whenever Xlib returned data, also when its type or format did not match.
    if (data != nullptr)
        Symbols::getInstance()->xFree (data);

    return held;
}

std::optional<juce::Rectangle<int>> X11WindowManagerLayer::readGeometry (unsigned long handle)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr || handle == 0)
        return std::nullopt;

    // Past the framework's table too: the framework has not read this geometry.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;

    // Both through the saved originals, so the hooks neither pair these calls nor report them; the
    // position from getGeometry is overwritten with the corner's position in the root.
    if (hooks().getGeometry (display, (::Drawable) handle, &root, &x, &y, &width, &height, &border, &depth) == 0
        || hooks().translate (display, (::Window) handle, root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;

    return juce::Rectangle<int> (x, y, (int) width, (int) height);
}

void X11WindowManagerLayer::geometryRead (unsigned long handle, juce::Rectangle<int> bounds)
{
    // Reached from hookedTranslate after a paired size and position read.
    sizing.seen (handle, bounds, toLogical (bounds), readHeld (handle));
}

void X11WindowManagerLayer::holdingRead (unsigned long handle)
{
    // Only the window's present X window speaks for it.
    auto* peer = window.getPeer();

    // A state change on an old X window during recreation is ignored, as is any change while no
    // one listens.
    if (peer == nullptr || (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() != handle || onHoldingSeen == nullptr)
        return;

    // Geometry is read afresh, since the state change can come without a framework read of the
    // bounds.
    if (const auto now = readGeometry (handle))
        onHoldingSeen (readHeld (handle), toLogical (*now));
}
