#pragma once

#include "InstallTree.h"
#include "MainComponentTestAccess.h"
#include "NoDisplay.h"
#include "TestSupport.h"

#include "app/Settings.h"
#include "SkinTestAccess.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** A message manager without a display, private probe folders and a private settings file,
    so main components can be built off-screen against a known set of installed products. */
class ScreenFixture : public ::testing::Test
{
protected:
    ~ScreenFixture() override { qiro::currentSkin = 1; }

    testing_support::ScopedEnv noDisplay { "DISPLAY", juce::String (testing_support::unreachableDisplay) };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    testing_support::ProbeSandbox sandbox;
    const testing_support::InstallTree& installs = sandbox.installs;
    juce::PropertiesFile settings { sandbox.root / "screen.settings", settingsOptions() };

    std::unique_ptr<qiro::MainComponent> makeComponent (int skin = 1)
    {
        settings.setValue ("skin", skin);
        return std::make_unique<qiro::MainComponent> (settings);
    }

    /** The component rendered the way the snapshot export renders it. */
    static juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }
};
