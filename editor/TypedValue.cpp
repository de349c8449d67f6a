#include "editor/TypedValue.h"

#include <cmath>
#include <limits>

namespace orrelin
{
namespace
{
bool takesThousands (const juce::String& unit) { return unit == "Hz" || unit == "ms"; }

// The length of the leading decimal number: an optional sign, then digits with at most
// one point among them. Zero when there is no digit.
int numberLength (const juce::String& text)
{
    int i = text.startsWithChar ('+') || text.startsWithChar ('-') ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (juce::CharacterFunctions::isDigit (c))
            ++digits;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }
    return digits > 0 ? i : 0;
}
} // namespace

std::optional<double> readTypedValue (const juce::String& typed, const juce::String& unit)
{
    auto text = typed.trim();
    if (text.containsChar (','))
    {
        // With both, which one is the decimal mark is anyone's guess.
        if (text.containsChar ('.'))
            return {};
        text = text.replaceCharacter (',', '.');
    }

    const auto length = numberLength (text);
    if (length == 0)
        return {};

    auto value = text.substring (0, length).getDoubleValue();
    auto rest = text.substring (length).trimStart();
    if ((rest.startsWithChar ('k') || rest.startsWithChar ('K')) && takesThousands (unit))
    {
        value *= 1000.0;
        rest = rest.substring (1).trimStart();
    }

    // The parameters hold floats: a number beyond them is no value anyone meant.
    const bool unitOnly = rest.isEmpty() || (unit.isNotEmpty() && rest.equalsIgnoreCase (unit));
    if (! unitOnly || ! (std::abs (value) <= (double) std::numeric_limits<float>::max()))
        return {};
    return value;
}
} // namespace orrelin
