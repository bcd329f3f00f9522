#pragma once

#include "catalogue/SystemText.h"

/** The arguments joined by blanks into one parameter text, each argument that holds a
    separator (blank, tab, line feed or carriage return) in double quotes: the command line a
    start shows to the instance rule and hands over. (A double quote inside an argument can
    still split it again, so the tokens of a POSIX start are the arguments themselves.) */
juce::String joinArguments (const juce::StringArray& arguments);

/** The file path that a command's path token names. POSIX: the token itself, since each
    argument reaches the program whole and final (the shell has already removed any quotes).
    Windows: the token without its enclosing quotes (String::unquoted), which the framework's
    tokeniser keeps in it. */
juce::String pathFromToken (const juce::String& token);

/** This process's arguments after the program's own path, each decoded with decodeArgument.
    POSIX only (native/CommandArguments_posix.cpp): Windows takes its tokens from the command
    line the framework gives. */
juce::StringArray processArguments();
