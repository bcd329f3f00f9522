// The framework's X11 declarations come with the X headers, which only the native files see.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "screen/UserArea.h"

#include <cstring>

namespace qiro
{

namespace
{
    /** One work area of the root window's list: x, y, width and height, physical. A value the
        X protocol cannot hold for a window (coordinates are 16-bit) makes it no work area. */
    std::optional<juce::Rectangle<int>> workAreaAt (::Display* display, ::Window root, Atom workAreas, long desktop)
    {
        using juce::XWindowSystemUtilities::GetXProperty;

        if (desktop < 0 || desktop > 1024)
            return std::nullopt;

        const GetXProperty property (display, root, workAreas, desktop * 4, 4, false, XA_CARDINAL);

        if (! property.success || property.actualType != XA_CARDINAL || property.actualFormat != 32 || property.numItems != 4)
            return std::nullopt;

        long values[4] {};
        std::memcpy (values, property.data, sizeof (values));

        const auto isCoordinate = [] (long v) { return v >= -32768 && v <= 32767; };
        const auto isLength = [] (long v) { return v > 0 && v <= 65535; };

        if (! isCoordinate (values[0]) || ! isCoordinate (values[1]) || ! isLength (values[2]) || ! isLength (values[3]))
            return std::nullopt;

        return juce::Rectangle<int> ((int) values[0], (int) values[1], (int) values[2], (int) values[3]);
    }

    /** The work area of the current desktop (_NET_WORKAREA holds one per desktop), else the
        first one; nothing when the root window has none. */
    std::optional<juce::Rectangle<int>> readWorkArea (::Display* display)
    {
        using namespace juce::XWindowSystemUtilities;

        const ScopedXLock lock;
        const auto workAreas = Atoms::getIfExists (display, "_NET_WORKAREA");

        if (workAreas == None)
            return std::nullopt;

        auto* x = juce::X11Symbols::getInstance();
        const auto root = x->xRootWindow (display, x->xDefaultScreen (display));

        long desktop = 0;

        if (const auto current = Atoms::getIfExists (display, "_NET_CURRENT_DESKTOP"); current != None)
        {
            const GetXProperty property (display, root, current, 0, 1, false, XA_CARDINAL);

            if (property.success && property.actualType == XA_CARDINAL && property.actualFormat == 32 && property.numItems == 1)
                std::memcpy (&desktop, property.data, sizeof (desktop));
        }

        if (const auto area = workAreaAt (display, root, workAreas, desktop))
            return area;

        return workAreaAt (display, root, workAreas, 0);
    }
} // namespace

void updateUsableAreas()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    const auto workArea = readWorkArea (display);

    // The framework leaves the usable areas at the whole displays on X11, though its own
    // centring and constraining read them; they are its public record of the displays, so they
    // are corrected in place. A refresh of the displays rebuilds them; the next call here
    // corrects them again.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

    for (auto& d : displays.displays)
    {
        // The work area is in the root window's pixels; each display gets its part of it in
        // its own units, converted as the framework converts a window's bounds.
        const auto logicalWorkArea = workArea.has_value() ? std::optional (displays.physicalToLogical (*workArea, &d))
                                                          : std::nullopt;
        d.userArea = usableArea (d.totalArea, logicalWorkArea);
    }
}

} // namespace qiro
