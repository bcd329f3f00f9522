/*
 * Holds a reference to a MainComponent and forwards each call to its private members, so a test
 * can trigger a timer tick, relayout, refresh or skin change, then read the tick, visible rows,
 * timer state and children.
 */
#pragma once

#include "screen/MainComponent.h"

namespace qiro
{

/** Reaches the main component's private parts from tests: its timer tick, layout state,
    children and skin switch. */
class MainComponentTestAccess
{
public:
    // Keeps only a reference, so the component must outlive this object.
    explicit MainComponentTestAccess (MainComponent& c) : component (c) {}

    void timerCallback()                       { component.timerCallback(); }
    void relayout()                            { component.relayout(); }
    void refresh()                             { component.refresh(); }
    void setSkin (int skin)                    { component.setSkin (skin); }

    int tick() const                           { return component.tick; }
    int visibleRows() const                    { return component.visibleRows; }
    bool isTimerRunning() const                { return component.isTimerRunning(); }
    int timerInterval() const                  { return component.getTimerInterval(); }

    // These return references, so a test that changes them changes the component itself.
    juce::OwnedArray<MainComponent::Row>& rows() { return component.rows; }
    SkinButton& skinButton()                   { return component.skinButton; }
    LookAndFeel& lookAndFeel()                 { return component.lookAndFeel; }
    juce::TooltipWindow& tooltipWindow()       { return component.tooltipWindow; }

private:
    MainComponent& component;
};

} // namespace qiro
