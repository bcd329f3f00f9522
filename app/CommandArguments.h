#pragma once

#include <juce_core/juce_core.h>

/** Command-line arguments as bytes (the form a POSIX program receives them in) turned into
    text that keeps each argument whole and says where bytes could not be decoded. */

/** Decodes one argument's bytes as UTF-8. A byte that is not part of a well-formed sequence
    (overlong forms and encoded surrogates included) becomes the stand-in U+DC00 + byte, a
    lone surrogate that no well-formed text decodes to, so the text still shows that the
    argument named something it cannot spell. */
juce::String decodeArgument (const char* bytes);

/** False when the text holds a stand-in of decodeArgument: as a path it would name another
    file than the bytes it came from. */
bool isFaithfulText (const juce::String& text);

/** The text with every stand-in of decodeArgument replaced by U+FFFD, for output that has to
    be well-formed UTF-8. */
juce::String withReplacementCharacters (const juce::String& text);

/** The arguments joined by blanks into one parameter text, each argument that holds a
    separator (blank, tab, line feed or carriage return) in double quotes: the command line a
    start shows to the instance rule and hands over. (A double quote inside an argument can
    still split it again, so the tokens of a POSIX start are the arguments themselves.) */
juce::String joinArguments (const juce::StringArray& arguments);

#if ! JUCE_WINDOWS
/** This process's arguments after the program's own path, each decoded with decodeArgument. */
juce::StringArray processArguments();
#endif
