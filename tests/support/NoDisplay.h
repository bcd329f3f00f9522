#pragma once

namespace testing_support
{

/** A DISPLAY that no X server answers. With DISPLAY unset the framework falls back to ":0.0",
    where another test's private Xvfb may be running (it takes the lowest free number), so a
    run that must have no display names one that cannot exist. */
inline constexpr const char* unreachableDisplay = ":999";

} // namespace testing_support
