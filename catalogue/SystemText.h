#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Bytes from the system (command-line arguments, environment values, folder names: the form
    a POSIX program receives them in) turned into text. A juce::String assumes well-formed
    UTF-8, so such bytes become text only through these functions. They sit beneath both the
    product probe (environment values) and the application (arguments, paths, folder names). */

/** Decodes one argument's bytes as UTF-8. A byte that is not part of a well-formed sequence
    (overlong forms and encoded surrogates included) becomes the stand-in U+DC00 + byte, a
    lone surrogate that no well-formed text decodes to, so the text still shows that the
    argument named something it cannot spell. */
juce::String decodeArgument (const char* bytes);

/** The bytes as text when they are well-formed UTF-8 (the rule of decodeArgument); nothing
    when they are not, or when there are none (a null pointer). */
std::optional<juce::String> strictUtf8 (const char* bytes);

/** True when the framework would read this path as one in a home folder ("~" at its start,
    off Windows) whose name it takes from $HOME, and $HOME is not well-formed UTF-8. */
bool leadsToUnspellableHome (const juce::String& path);

/** False when the text holds a stand-in of decodeArgument: as a path it would name another
    file than the bytes it came from. */
bool isFaithfulText (const juce::String& text);

/** The text with every stand-in of decodeArgument replaced by U+FFFD, for output that has to
    be well-formed UTF-8. */
juce::String withReplacementCharacters (const juce::String& text);
