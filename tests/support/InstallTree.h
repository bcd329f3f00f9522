#pragma once

#include "TestSupport.h"

#include "catalogue/Catalogue.h"

#include <juce_core/juce_core.h>

namespace testing_support
{

/** Installs and removes products' formats in a pair of probe folders, the way an installer
    lays them out: the application in the maker's folder, the plug-ins as files or bundle
    folders in the format's folder. */
class InstallTree
{
public:
    InstallTree (juce::File programFilesFolder, juce::File commonFilesFolder)
        : programFiles (std::move (programFilesFolder)), commonFiles (std::move (commonFilesFolder)) {}

    juce::File pathFor (const juce::String& name, const juce::String& format) const
    {
        if (format == "APP")
            return programFiles.getChildFile ("QUENDAL").getChildFile (name).getChildFile (name + ".exe");

        return commonFiles.getChildFile (format).getChildFile (name + "." + format.toLowerCase());
    }

    /** VST3 as a bundle folder, the others as files. */
    void install (const juce::String& name, const juce::String& format) const
    {
        const auto path = pathFor (name, format);

        if (format == "VST3")
            path.createDirectory();
        else if (path.getParentDirectory().createDirectory())
            path.create();
    }

    void install (int catalogueIndex, const juce::StringArray& formats) const
    {
        for (const auto& format : formats)
            install (qiro::catalogue()[(size_t) catalogueIndex].name, format);
    }

    void uninstall (int catalogueIndex, const juce::String& format) const
    {
        pathFor (qiro::catalogue()[(size_t) catalogueIndex].name, format).deleteRecursively();
    }

    void clear() const
    {
        programFiles.deleteRecursively();
        commonFiles.deleteRecursively();
    }

    const juce::File programFiles, commonFiles;
};

/** Private probe folders for tests that probe in their own process: a temporary folder with
    an install tree in it, and the two probe variables pointing there while the object lives. */
struct ProbeSandbox
{
    TempFolder root;
    InstallTree installs { root / "Program Files", root / "Common" };
    ScopedEnv programEnv { "ProgramW6432", installs.programFiles.getFullPathName() };
    ScopedEnv commonEnv { "CommonProgramW6432", installs.commonFiles.getFullPathName() };
};

} // namespace testing_support
