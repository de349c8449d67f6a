/*
 * Writes a double with four decimals, then drops trailing zeros and a bare point; "-0" becomes
 * "0".
 */
#include "NumberText.h"


namespace orrelin::render
{
juce::String formatNumber (double value)
{
    auto text = juce::String (value, 4);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}
} // namespace orrelin::render
