// A label of one-byte characters drawn from a character-map image: a grid of equal cells, cell k
// holding the character first character + k. One quad per character, drawn in one command; the
// game's digit displays and the director's statistics use it.
#pragma once

#include <string>

#include "2d/AtlasNode.h"

namespace reef {

class Texture2D;

class LabelAtlas : public AtlasNode {
public:
    // Empty; set up later with initWithString.
    static LabelAtlas* create();
    // Null when the character map cannot be loaded.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);

    ~LabelAtlas() override = default;

    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    // A text longer than an atlas can ever hold is refused (the label keeps its text).
    virtual void setString(const std::string& label);
    virtual const std::string& getString() const { return _string; }

    void updateAtlasValues() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    void updateColor() override;

    std::string _string;
    unsigned char _mapStartChar = 0;
};

}  // namespace reef
