/*
 * Lays out a Label's UTF-16 text, reading and writing the label's fields directly.
 * createStringSprites places each letter from the font atlas and sets the content size.
 * multilineText reads the positions it recorded, inserts line breaks where words pass the maximum
 * line width and rewrites the text. alignText shifts each line's letters for right or centre
 * alignment.
 */
#include "2d/LabelTextFormatter.h"

#include <algorithm>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "2d/TextFieldTTF.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "director/Director.h"

namespace reef {

namespace {

constexpr size_t kWordReserve = 25;
constexpr char16_t kSpace = u' ';
constexpr char16_t kLineBreak = u'\n';

void append(std::vector<char16_t>& to, const std::vector<char16_t>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

bool LabelTextFormatter::createStringSprites(Label* theLabel)
{
    // _limitShowCount is reset before any letter is recorded; multilineText and alignText use it
    // as the number of records to read.
    theLabel->_limitShowCount = 0;
    const std::u16string& text = theLabel->_currentUTF16String;
    const int stringLength = static_cast<int>(text.length());
    if (stringLength == 0) {
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float lineHeight = theLabel->_commonLineHeight;
    const float totalHeight = lineHeight * static_cast<float>(theLabel->_currNumLines);

    float contentHeight = totalHeight;
    float nextFontPositionY = totalHeight;  // top of the current line, up from the label's bottom edge
    if (theLabel->_labelHeight > 0.0f) {
        const float box = theLabel->_labelHeight * scale;
        if (box < totalHeight && lineHeight > 0.0f) {
            // Only the whole lines that fit are kept.
            contentHeight = lineHeight * static_cast<float>(static_cast<int>(box / lineHeight));
        }
        // Example: line height 20, five lines (100) and a 50-pixel box keep two lines, so
        // contentHeight is 40. BOTTOM then starts at 40, CENTER at 45 and TOP at 50.
        switch (theLabel->_vAlignment) {
        case TextVAlignment::BOTTOM:
            nextFontPositionY = contentHeight;
            break;
        case TextVAlignment::CENTER:
            nextFontPositionY = (box + contentHeight) / 2.0f;
            break;
        case TextVAlignment::TOP:
        default:
            nextFontPositionY = box;
            break;
        }
    }

    FontAtlas* atlas = theLabel->_fontAtlas;
    const std::vector<int>& kernings = theLabel->_horizontalKernings;
    float nextFontPositionX = 0.0f;
    float longestLine = 0.0f;
    FontLetterDefinition lastDefinition;
    bool laidOutLetter = false;

    for (int i = 0; i < stringLength; ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        FontLetterDefinition def;
        // A letter the atlas lacks still gets a record at its index, marked invalid with offsets
        // and advance of -1.
        if (atlas == nullptr || !atlas->getLetterDefinitionForChar(c, def)) {
            def.offsetX = -1.0f;
            def.offsetY = -1.0f;
            def.xAdvance = -1;
            def.validDefinition = false;
        }
        if (c == kLineBreak) {
            // The break gets its own record at index i, which alignText counts when it maps lines
            // to letter indices.
            theLabel->recordPlaceholderInfo(i);
            nextFontPositionY -= lineHeight;
            // With the top at 50 and line height 20, the first break leaves 30 and layout goes on;
            // the second leaves 10, below one line, and layout stops.
            if (nextFontPositionY < lineHeight) {
                break;  // the rest of the text does not fit the box
            }
            nextFontPositionX = 0.0f;
            continue;
        }
        const int kerning = static_cast<size_t>(i) < kernings.size() ? kernings[static_cast<size_t>(i)] : 0;
        // Offsets are truncated to whole pixels before kerning is added; dividing by the content
        // scale turns pixels into points.
        const Vec2 position((nextFontPositionX + static_cast<float>(static_cast<int>(def.offsetX)) + kerning) / scale,
                            (nextFontPositionY - static_cast<float>(static_cast<int>(def.offsetY))) / scale);
        theLabel->recordLetterInfo(position, def, i);
        lastDefinition = def;
        laidOutLetter = true;
        if (!def.validDefinition) {
            // A text field's letters are what someone typed: they stay out of the log.
            if (dynamic_cast<TextFieldTTF*>(theLabel) == nullptr) {
                log("WARNING: can't find letter definition in font file for letter: %c", static_cast<char>(c));
            } else {
                log("WARNING: can't find letter definition in font file for a letter of a text field");
            }
            // An invalid letter is placed but does not advance the pen or widen the line.
            continue;
        }
        const float end = nextFontPositionX + static_cast<float>(kerning) + static_cast<float>(def.xAdvance);
        longestLine = std::max(longestLine, end);
        nextFontPositionX = end;
    }

    float contentWidth = longestLine;
    // The last glyph box may stick out past its advance.
    if (laidOutLetter && scale * lastDefinition.width > static_cast<float>(lastDefinition.xAdvance)) {
        contentWidth = longestLine - static_cast<float>(lastDefinition.xAdvance) + scale * lastDefinition.width;
    }
    if (theLabel->_labelHeight > 0.0f) {
        // With a fixed height the full box is reported, not the whole-line height used above for
        // vertical placement.
        contentHeight = theLabel->_labelHeight * scale;
    }
    theLabel->setContentSize(Size(contentWidth / scale, contentHeight / scale));
    return true;
}

bool LabelTextFormatter::multilineText(Label* theLabel)
{
    // Only the first _limitShowCount letter records are read, using the x positions
    // createStringSprites stored.
    const int limit = theLabel->_limitShowCount;
    const std::u16string& text = theLabel->_currentUTF16String;
    const auto& letters = theLabel->_lettersInfo;
    const float scaleX = theLabel->getScaleX();
    const float maxWidth = theLabel->_maxLineWidth;

    std::vector<char16_t> multiline;
    multiline.reserve(static_cast<size_t>(limit));
    std::vector<char16_t> word;
    word.reserve(kWordReserve);
    float wordStart = 0.0f;
    float lineStart = 0.0f;
    bool wordStartSet = false;
    bool lineStartSet = false;

    int j = 0;
    // j counts letters that take part in wrapping and skipped counts the invalid ones passed over,
    // so j + skipped is the text index.
    int skipped = 0;
    const auto letterAt = [&](int index) -> const Label::LetterInfo& { return letters[static_cast<size_t>(index)]; };
    while (j + skipped < limit) {
        // Letters that are not drawn: line breaks end the word and the line, the others are dropped.
        int k = 0;
        while (j + skipped + k < limit && !letterAt(j + skipped + k).def.validDefinition) {
            if (text[static_cast<size_t>(j + skipped + k)] == kLineBreak) {
                StringUtils::trimUTF16Vector(word);
                word.push_back(kLineBreak);
                append(multiline, word);
                word.clear();
                wordStartSet = false;
                lineStartSet = false;
            }
            ++k;
        }
        skipped += k;
        if (j + skipped >= limit) {
            break;
        }

        const int index = j + skipped;
        const char16_t unit = text[static_cast<size_t>(index)];
        const Label::LetterInfo& letter = letterAt(index);
        if (!wordStartSet) {
            wordStart = letter.position.x * scaleX;
            wordStartSet = true;
        }
        if (!lineStartSet) {
            lineStart = wordStart;
            lineStartSet = true;
        }

        const bool isSpace = StringUtils::isUnicodeSpace(unit);
        // A word also ends where a CJK character is followed by a non-CJK one; that letter then
        // starts the next word.
        if (isSpace || (!word.empty() && StringUtils::isCJKUnicode(word.back()) && !StringUtils::isCJKUnicode(unit))) {
            // The word ends here.
            if (isSpace) {
                word.push_back(unit);
            }
            append(multiline, word);
            word.clear();
            if (!isSpace) {
                word.push_back(unit);
            }
            wordStartSet = false;
            ++j;
            continue;
        }

        const float right = (letter.position.x + letter.contentSize.width) * scaleX;
        // Widths are measured from the line's first letter. With maxWidth 100 and the line
        // starting at 0, a letter ending at 110 overflows.
        if (right - lineStart <= maxWidth) {
            word.push_back(unit);
        } else if (!StringUtils::isCJKUnicode(unit)) {
            // The word moves to the next line, which starts at the word's first letter.
            word.push_back(unit);
            const bool onlySpaces =
                std::all_of(multiline.begin(), multiline.end(), [](char16_t u) { return u == kSpace; });
            if (!onlySpaces) {
                StringUtils::trimUTF16Vector(multiline);
            } else {
                multiline.clear();
            }
            if (!multiline.empty()) {
                multiline.push_back(kLineBreak);
            }
            // wordStart stays set, so the next letter makes the moved word's first letter the new
            // line start.
            lineStartSet = false;
        } else {
            // Break before the CJK character.
            StringUtils::trimUTF16Vector(word);
            if (word.empty()) {
                word.push_back(unit);
            } else {
                // --j cancels the ++j below, so the same index is read again with a fresh line
                // start. An empty word instead puts the character alone before the break.
                --j;  // the character starts the next line
            }
            word.push_back(kLineBreak);
            append(multiline, word);
            word.clear();
            wordStartSet = false;
            lineStartSet = false;
        }
        ++j;
    }
    append(multiline, word);

    theLabel->_currentUTF16String.assign(multiline.begin(), multiline.end());
    // Line count and kernings are recomputed from the rewritten text, which may hold more breaks
    // and fewer letters, since invalid letters other than breaks were dropped.
    theLabel->computeStringNumLines();
    theLabel->computeHorizontalKernings(theLabel->_currentUTF16String);
    return true;
}

bool LabelTextFormatter::alignText(Label* theLabel)
{
    // A fixed label width wider than the text becomes the content width, so alignment works within
    // it.
    if (theLabel->_contentSize.width < theLabel->_labelWidth) {
        theLabel->setContentSize(Size(theLabel->_labelWidth, theLabel->_contentSize.height));
    }
    const std::u16string& text = theLabel->_currentUTF16String;
    auto& letters = theLabel->_lettersInfo;
    const float contentWidth = theLabel->_contentSize.width;
    const int limit = theLabel->_limitShowCount;

    int pendingUnits = 0;
    int lineIndex = 0;
    int lettersBefore = 0;
    for (int i = 0; i <= limit; ++i) {
        // An index past the text's end reads as '\0', which closes the last line like a break.
        const char16_t unit = static_cast<size_t>(i) < text.length() ? text[static_cast<size_t>(i)] : u'\0';
        if (unit != kLineBreak && unit != u'\0') {
            ++pendingUnits;
            continue;
        }
        if (pendingUnits == 0) {
            ++lineIndex;  // an empty line
            continue;
        }
        // Each earlier line break holds one letter record, so a line starts at the letters before
        // it plus the number of breaks so far, lineIndex.
        const int first = lettersBefore + lineIndex;
        const int last = first + pendingUnits - 1;
        // A line whose last record is missing or invalid is left unshifted.
        if (last < 0 || static_cast<size_t>(last) >= letters.size() || !letters[static_cast<size_t>(last)].def.validDefinition) {
            continue;
        }
        const Label::LetterInfo& lastLetter = letters[static_cast<size_t>(last)];
        const float lineEnd = lastLetter.position.x + lastLetter.contentSize.width;
        float shift = 0.0f;
        switch (theLabel->_hAlignment) {
        case TextHAlignment::RIGHT:
            shift = contentWidth - lineEnd;
            break;
        case TextHAlignment::CENTER:
            // Example: width 200 and a line ending at 120 shift right by 80, or by 40 when
            // centred; LEFT leaves positions as laid out.
            shift = contentWidth / 2.0f - lineEnd / 2.0f;
            break;
        default:
            break;
        }
        if (shift != 0.0f) {
            for (int k = 0; k < pendingUnits; ++k) {
                letters[static_cast<size_t>(first + k)].position.x += shift;
            }
        }
        ++lineIndex;
        lettersBefore += pendingUnits;
        pendingUnits = 0;
    }
    return true;
}

}  // namespace reef
