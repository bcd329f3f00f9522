#include "app/WindowManagerLayer.h"

// Windows: the framework's own handling of the native window is used as it is.
std::unique_ptr<WindowManagerLayer> WindowManagerLayer::attachTo (juce::ResizableWindow&, WindowSizing&)
{
    return nullptr;
}
