#include "processor/StatePersistence.h"

#include "engine/ParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrelin
{
namespace
{
// The names JUCE's AudioProcessorValueTreeState gives its children and their properties.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

const juce::Identifier programAttribute { "currentProgram" };
const juce::Identifier editorWidthAttribute { "editorWidth" };
const juce::Identifier editorHeightAttribute { "editorHeight" };
const juce::Identifier tempoAttribute { "tempoWithoutHost" };
const juce::Identifier zoomAttribute { "zoomPercent" };
const juce::Identifier shownSlotAttribute { "shownSlot" };
const juce::Identifier otherSlotAttribute { "otherSlot" };
constexpr const char* secondSlotName = "B";

std::string_view nameOf (const juce::Identifier& name) { return name.getCharPointer().getAddress(); }

// Every root attribute a block is read for; any other carries nothing Orrelin reads.
const std::vector<std::string_view>& rootAttributesRead()
{
    static const std::vector<std::string_view> names {
        nameOf (programAttribute), nameOf (editorWidthAttribute), nameOf (editorHeightAttribute), nameOf (tempoAttribute),
        nameOf (zoomAttribute),    nameOf (shownSlotAttribute),   nameOf (otherSlotAttribute),
    };
    return names;
}

const std::vector<std::string_view>& childAttributesRead()
{
    static const std::vector<std::string_view> names { nameOf (idProperty), nameOf (valueProperty) };
    return names;
}

constexpr juce::uint32 xmlBlockMagic = 0x21324356;
constexpr int blockHeaderBytes = 8;

// The XML text of a block, cut exactly as AudioProcessor::getXmlFromBinary cuts it.
std::optional<std::string_view> blockText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= blockHeaderBytes || juce::ByteOrder::littleEndianInt (data) != xmlBlockMagic)
        return std::nullopt;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declaredLength <= 0)
        return std::nullopt;

    const auto length = std::min (sizeInBytes - blockHeaderBytes, declaredLength);
    return std::string_view (static_cast<const char*> (data) + blockHeaderBytes, (std::size_t) length);
}

bool isXmlSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDecimalDigit (char c) { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) { return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The ASCII characters JUCE's parser takes as part of a tag or attribute name.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDecimalDigit (c) || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// A name must begin with one of these; JUCE parses other names but rejects them
// as invalid XML names, and no saved state contains one.
bool isNameStartChar (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when
// there is none.
std::size_t utf8SequenceLength (std::string_view bytes)
{
    const auto byteAt = [bytes] (std::size_t i) { return i < bytes.size() ? (unsigned) (unsigned char) bytes[i] : 0u; };
    const auto within = [] (unsigned b, unsigned lowest, unsigned highest) { return b >= lowest && b <= highest; };

    const auto lead = byteAt (0);
    std::size_t length = 0;
    unsigned secondLowest = 0x80, secondHighest = 0xbf; // narrower after some leads: no overlongs or surrogates

    if (within (lead, 0xc2, 0xdf))
    {
        length = 2;
    }
    else if (within (lead, 0xe0, 0xef))
    {
        length = 3;
        secondLowest = lead == 0xe0 ? 0xa0 : 0x80;
        secondHighest = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (within (lead, 0xf0, 0xf4))
    {
        length = 4;
        secondLowest = lead == 0xf0 ? 0x90 : 0x80;
        secondHighest = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
    {
        return 0;
    }

    if (! within (byteAt (1), secondLowest, secondHighest))
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (! within (byteAt (i), 0x80, 0xbf))
            return 0;
    return length;
}

// Walks a state's XML text the way JUCE's XmlDocument reads it, but without
// recursion, and counts how deeply the elements nest. Syntax that a value tree
// never produces is refused rather than modelled, so whatever is accepted is read
// by JUCE exactly as the scanner read it.
//
// Given somewhere to put it, the scanner also copies the text without the
// attributes that the state does not read (see keepsAttribute), in the same pass.
class StateTextScanner
{
public:
    explicit StateTextScanner (std::string_view textToScan, std::string* textToKeep = nullptr)
        : text (textToScan), kept (textToKeep)
    {
    }

    bool acceptsDocument()
    {
        if (! acceptsElements())
            return false;
        if (kept != nullptr)
            kept->append (text.substr (keptUpTo, position - keptUpTo));
        return true;
    }

private:
    bool acceptsElements()
    {
        depth = 0;
        do
        {
            if (! skipMarkupBetweenElements())
                return false;

            if (atStartTag())
            {
                if (++depth > maxStateNesting)
                    return false;
                const auto tag = readStartTag();
                if (tag == StartTag::malformed)
                    return false;
                if (tag == StartTag::selfClosing)
                    --depth;
            }
            else if (depth > 0 && startsWith ("</"))
            {
                // JUCE closes the current element at the next '>', whatever the name says.
                if (! skipPast (">"))
                    return false;
                --depth;
            }
            else
            {
                return false;
            }
        } while (depth > 0);

        return true; // JUCE reads nothing after the root element.
    }

    enum class StartTag { malformed, open, selfClosing };

    bool startsWith (std::string_view s) const { return text.substr (position, s.size()) == s; }
    bool atStartTag() const { return startsWith ("<") && position + 1 < text.size() && isNameStartChar (text[position + 1]); }

    // One character of free text. JUCE's UTF-8 decoder reads stray continuation
    // bytes and overlong forms as ASCII ("\xbc" is '<'), and a NUL ends its input:
    // only well-formed, NUL-free text keeps the scanner in step with the parser.
    bool skipCharacter()
    {
        if (position >= text.size() || text[position] == '\0')
            return false;
        if ((unsigned char) text[position] < 0x80)
        {
            ++position;
            return true;
        }
        const auto length = utf8SequenceLength (text.substr (position));
        position += length;
        return length > 0;
    }

    bool skipPast (std::string_view terminator)
    {
        while (! startsWith (terminator))
            if (! skipCharacter())
                return false;
        position += terminator.size();
        return true;
    }

    void skipSpaces()
    {
        while (position < text.size() && isXmlSpace (text[position]))
            ++position;
    }

    bool skipName()
    {
        if (position >= text.size() || ! isNameStartChar (text[position]))
            return false;
        const auto start = position;
        while (position < text.size() && isNameChar (text[position]))
            ++position;
        return position > start;
    }

    // What JUCE skips before and between elements: whitespace, comments and
    // processing instructions such as the declaration.
    bool skipMarkupBetweenElements()
    {
        for (;;)
        {
            skipSpaces();
            if (startsWith ("<!--"))
            {
                position += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                position += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    StartTag readStartTag()
    {
        ++position;
        skipName();
        namesKept.clear();
        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                position += 2;
                return StartTag::selfClosing;
            }
            if (startsWith (">"))
            {
                ++position;
                return StartTag::open;
            }
            if (! skipAttribute())
                return StartTag::malformed;
        }
    }

    bool skipAttribute()
    {
        const auto start = position;
        if (! skipName())
            return false;
        const auto name = text.substr (start, position - start);
        skipSpaces();
        if (! startsWith ("="))
            return false;
        ++position;
        skipSpaces();
        if (! skipQuotedValue())
            return false;
        if (kept != nullptr && ! keepsAttribute (name))
            dropFromKeptText (start);
        return true;
    }

    // The root keeps the attributes the state reads; every other element only "id"
    // and "value", which is all AudioProcessorValueTreeState reads of a child. Of a
    // repeated attribute only the first is kept: JUCE reads the first, but a tree
    // saved again writes the last. What is dropped would stay in the session and
    // be written with every later save, at a cost that grows with the square of
    // the count when JUCE builds the XML again.
    bool keepsAttribute (std::string_view name)
    {
        const auto& read = depth == 1 ? rootAttributesRead() : childAttributesRead();
        const bool isRead = std::find (read.begin(), read.end(), name) != read.end();
        if (! isRead || std::find (namesKept.begin(), namesKept.end(), name) != namesKept.end())
            return false;
        namesKept.push_back (name);
        return true;
    }

    // Copies what came before the attribute at `attributeStart`, and skips it.
    void dropFromKeptText (std::size_t attributeStart)
    {
        kept->append (text.substr (keptUpTo, attributeStart - keptUpTo));
        keptUpTo = position;
    }

    bool skipQuotedValue()
    {
        if (! (startsWith ("\"") || startsWith ("'")))
            return false;
        const auto quote = text.substr (position++, 1);
        while (! startsWith (quote))
        {
            const bool skipped = startsWith ("&") ? skipEntity() : skipCharacter();
            if (! skipped)
                return false;
        }
        ++position;
        return true;
    }

    // The entities JUCE writes. For any other name JUCE's reader jumps to the next
    // ';' in the whole text, past quotes and tags, and expands declared entities.
    bool skipEntity()
    {
        ++position;
        for (std::string_view name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (name))
            {
                position += name.size();
                return true;
            }
        }
        if (startsWith ("#x"))
        {
            position += 2;
            return skipDigitsAndSemicolon (isHexDigit, 6);
        }
        if (startsWith ("#"))
        {
            position += 1;
            return skipDigitsAndSemicolon (isDecimalDigit, 7);
        }
        return false;
    }

    bool skipDigitsAndSemicolon (bool (*isDigit) (char), std::size_t maxDigits)
    {
        const auto start = position;
        while (position < text.size() && isDigit (text[position]) && position - start < maxDigits)
            ++position;
        if (position == start || ! startsWith (";"))
            return false;
        ++position;
        return true;
    }

    std::string_view text;
    std::size_t position = 0;
    int depth = 0;
    std::string* kept = nullptr;
    std::size_t keptUpTo = 0;
    std::vector<std::string_view> namesKept; // of the current element; at most the few names read
};

// The text as JUCE would parse it, less the attributes no part of the state reads;
// nothing when the text is not one the scanner accepts.
std::optional<std::string> textOfAttributesRead (std::string_view text)
{
    std::string kept;
    kept.reserve (text.size());
    if (! StateTextScanner (text, &kept).acceptsDocument())
        return std::nullopt;
    return kept;
}

// The tree JUCE makes of the root, with only the children that name a parameter:
// AudioProcessorValueTreeState reads no other, and a session would carry them into
// every save. The root's attributes are the few the text kept.
juce::ValueTree treeOfParameters (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree tree (root.getTagName());
    for (int i = 0; i < root.getNumAttributes(); ++i)
        tree.setProperty (root.getAttributeName (i), root.getAttributeValue (i), nullptr);
    for (const auto* child : root.getChildIterator())
        if (parameters.getParameter (child->getStringAttribute (idProperty)) != nullptr)
            tree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
    return tree;
}

// AudioProcessorValueTreeState matches a parameter to a child of any type whose
// "id" names it.
std::set<juce::String> idsOfChildren (const juce::ValueTree& tree)
{
    std::set<juce::String> ids;
    for (const auto& child : tree)
        ids.insert (child.getProperty (idProperty).toString());
    return ids;
}

// JUCE's number reader overflows an int on an exponent of many digits. Such a
// number is 0 or beyond any float, and no saved state writes one.
bool hasOverlongExponent (const juce::String& text)
{
    const auto exponent = text.indexOfAnyOf ("eE");
    if (exponent < 0)
        return false;
    auto digits = text.substring (exponent + 1).trimCharactersAtStart ("+-");
    return digits.initialSectionContainingOnly ("0123456789").length() > 4;
}

bool isUsableValue (const juce::var& value)
{
    return ! hasOverlongExponent (value.toString()) && std::isfinite ((float) value);
}

// "nan" or "inf" would reach the parameter as a non-finite value and silence the
// engine; without its value the parameter takes its default, as JUCE does for a
// child that has none. The property is read as JUCE reads it, as a float.
void dropNonFiniteValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (parameters.getParameter (child.getProperty (idProperty).toString()) == nullptr)
            continue;
        if (child.hasProperty (valueProperty) && ! isUsableValue (child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
    }
}

// JUCE resets a parameter that the new tree lacks to its default; a child holding
// the current value makes it keep that value instead.
void addMissingParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto present = idsOfChildren (tree);
    const auto& all = parameters.processor.getParameters();
    // A whole state saved before the later parameters existed knew them only at their
    // defaults; a partial one leaves them as they are, like any other it does not name.
    const bool wholeFirstReleaseState =
        std::all_of (all.begin(), all.begin() + std::min (parametersOfFirstRelease, all.size()), [&] (const auto* p)
                     {
                         const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
                         return ranged == nullptr || present.count (ranged->paramID) > 0;
                     });
    for (const auto* parameter : all)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || present.count (ranged->paramID) > 0)
            continue;

        const bool addedSinceFirstRelease = parameter->getParameterIndex() >= parametersOfFirstRelease;
        const auto value = wholeFirstReleaseState && addedSinceFirstRelease
                               ? ranged->convertFrom0to1 (ranged->getDefaultValue())
                               : parameters.getRawParameterValue (ranged->paramID)->load();
        tree.appendChild (juce::ValueTree (parameterType, { { idProperty, ranged->paramID }, { valueProperty, value } }),
                          nullptr);
    }
}

// A size attribute is a whole number of pixels written in at most five digits;
// anything else means the block carries no size.
std::optional<int> sizeAttribute (const juce::XmlElement& xml, const juce::Identifier& name)
{
    const auto text = xml.getStringAttribute (name);
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getIntValue();
}

std::optional<juce::Point<int>> editorSizeOf (const juce::XmlElement& xml)
{
    const auto width = sizeAttribute (xml, editorWidthAttribute);
    const auto height = sizeAttribute (xml, editorHeightAttribute);
    if (! width.has_value() || ! height.has_value())
        return std::nullopt;
    return juce::Point<int> (*width, *height);
}

bool namesAParameter (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& child : tree)
        if (parameters.getParameter (child.getProperty (idProperty).toString()) != nullptr)
            return true;
    return false;
}

// Sets an attribute, or removes it when it has no value: a loaded tree keeps the
// root attributes of its block, and what is written is always what the processor
// holds now.
void setOptionalAttribute (juce::XmlElement& xml, const juce::Identifier& name, const juce::String& value)
{
    xml.removeAttribute (name);
    if (value.isNotEmpty())
        xml.setAttribute (name, value);
}

void setExtras (juce::XmlElement& xml, const StateExtras& extras)
{
    const auto size = extras.editorSize;
    setOptionalAttribute (xml, editorWidthAttribute, size.has_value() ? juce::String (size->x) : juce::String());
    setOptionalAttribute (xml, editorHeightAttribute, size.has_value() ? juce::String (size->y) : juce::String());
    setOptionalAttribute (xml, tempoAttribute, extras.tempoWithoutHost.has_value() ? juce::String (*extras.tempoWithoutHost) : juce::String());
    setOptionalAttribute (xml, zoomAttribute, extras.zoomPercent.has_value() ? juce::String (*extras.zoomPercent) : juce::String());
    setOptionalAttribute (xml, shownSlotAttribute, extras.secondSlotShown ? secondSlotName : "");
    setOptionalAttribute (xml, otherSlotAttribute, extras.otherSlot);
}

// A number attribute as written, or nothing when it is missing or no plain number.
std::optional<double> numberAttribute (const juce::XmlElement& xml, const juce::Identifier& name)
{
    const auto text = xml.getStringAttribute (name).trim();
    if (text.isEmpty() || text.length() > 24 || ! text.containsOnly ("0123456789.-+eE"))
        return std::nullopt;
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

StateExtras extrasOf (const juce::XmlElement& xml)
{
    StateExtras extras;
    extras.editorSize = editorSizeOf (xml);
    extras.tempoWithoutHost = numberAttribute (xml, tempoAttribute);
    if (const auto zoom = numberAttribute (xml, zoomAttribute))
        extras.zoomPercent = (int) std::lround (juce::jlimit (1.0, 1000.0, *zoom));
    extras.secondSlotShown = xml.getStringAttribute (shownSlotAttribute) == secondSlotName;
    extras.otherSlot = xml.getStringAttribute (otherSlotAttribute);
    return extras;
}
} // namespace

void writeState (juce::AudioProcessorValueTreeState& parameters, int currentProgram, const StateExtras& extras,
                 juce::MemoryBlock& destination)
{
    if (const auto xml = parameters.copyState().createXml())
    {
        xml->setAttribute (programAttribute, currentProgram);
        setExtras (*xml, extras);
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }
}

std::optional<RestoredState> readState (const void* data, int sizeInBytes,
                                        const juce::AudioProcessorValueTreeState& parameters)
{
    if (sizeInBytes > maxStateBytes)
        return std::nullopt;

    const auto text = blockText (data, sizeInBytes);
    // JUCE's own UTF-8 check comes first too: its decoder asserts on text that fails it.
    if (! text.has_value() || ! juce::CharPointer_UTF8::isValidString (text->data(), (int) text->size()))
        return std::nullopt;
    const auto readable = textOfAttributesRead (*text);
    if (! readable.has_value())
        return std::nullopt;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (readable->data(), (int) readable->size()));
    const auto stateType = parameters.state.getType();
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return std::nullopt;

    // A root accepted despite its letter case is saved again under the proper name.
    xml->setTagName (stateType);

    RestoredState restored { parseProgramIndex (xml->getStringAttribute (programAttribute)),
                             treeOfParameters (*xml, parameters), extrasOf (*xml) };
    dropNonFiniteValues (restored.tree, parameters);
    restored.namesAParameter = namesAParameter (restored.tree, parameters);
    addMissingParameters (restored.tree, parameters);
    return restored;
}

std::optional<RestoredState> loadableState (const juce::MemoryBlock& block,
                                            const juce::AudioProcessorValueTreeState& parameters)
{
    if (block.getSize() > (size_t) maxStateBytes)
        return std::nullopt;
    auto restored = readState (block.getData(), (int) block.getSize(), parameters);
    if (! restored.has_value() || ! restored->namesAParameter)
        return std::nullopt;
    return restored;
}

bool isLoadableState (const juce::MemoryBlock& block, const juce::AudioProcessorValueTreeState& parameters)
{
    return loadableState (block, parameters).has_value();
}

bool isParseableStateText (const char* text, std::size_t length)
{
    return StateTextScanner ({ text, length }).acceptsDocument();
}

int parseProgramIndex (juce::StringRef text)
{
    constexpr std::int64_t beyondInt = std::int64_t { std::numeric_limits<int>::max() } + 1;

    auto p = text.text;
    while (p.isWhitespace())
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    std::int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min (magnitude * 10 + (*p - '0'), beyondInt);

    return (int) std::clamp (negative ? -magnitude : magnitude, std::int64_t { std::numeric_limits<int>::min() },
                             std::int64_t { std::numeric_limits<int>::max() });
}
} // namespace orrelin
