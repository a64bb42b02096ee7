// A node that shows a system-font text through one inner label, for callers that describe text by a
// font name and size. Every text property is forwarded; the node mirrors the inner label's size.
#pragma once

#include <string>

#include "2d/BlendProtocol.h"
#include "2d/FontDefinition.h"
#include "2d/LabelProtocol.h"
#include "2d/Node.h"

namespace reef {

class Label;

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);

    ~LabelTTF() override;

    bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& label) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setHorizontalAlignment(TextHAlignment alignment);
    void setDimensions(const Size& dimensions);
    Label* getRenderLabel() const { return _renderLabel; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    std::string getDescription() const override;

protected:
    LabelTTF();

    Label* _renderLabel;  // a child
    bool _contentDirty = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(LabelTTF)
};

}  // namespace reef
