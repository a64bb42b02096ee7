// The layout of an atlas label's text: places every UTF-16 unit as a letter, breaks lines to fit the
// label's maximum line width, and shifts lines for centre and right alignment.
#pragma once

namespace reef {

class Label;

class LabelTextFormatter {
public:
    // Lays the letters out and sets the label's content size; false for an empty text.
    static bool createStringSprites(Label* theLabel);
    // Inserts line breaks between words (or between CJK characters) so that lines fit; replaces the
    // label's current text.
    static bool multilineText(Label* theLabel);
    // Shifts the letters of each line for the label's horizontal alignment.
    static bool alignText(Label* theLabel);

private:
    LabelTextFormatter() = delete;
};

}  // namespace reef
