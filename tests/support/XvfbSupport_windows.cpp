#include "XvfbSupport.h"

// Windows has no X server to start: the tests that need one skip themselves there.

namespace testing_support
{

XvfbSession::XvfbSession (Options) {}
XvfbSession::~XvfbSession() = default;

bool XvfbSession::isInstalled() { return false; }

EnvChanges XvfbSession::environment() const { return {}; }

ProcessResult XvfbSession::run (const juce::String&, const juce::StringArray&, int) const { return {}; }

juce::Image XvfbSession::screenshot() const { return {}; }

Panel::Panel (const XvfbSession&, Edge, int) {}
Panel::~Panel() = default;

} // namespace testing_support
