/*
 * Shows one line of text moving leftward inside a fixed 1000 by 100 window. A clipping node masks
 * its child text to a rectangular stencil, and a timer scheduled in init moves the text 20 points
 * every 0.1 seconds. startScroll picks the mode and puts the text at its start; updateScroll
 * restarts or stops a pass once the text has moved past kWrapX.
 */
#include "game/CScrollText.h"

#include <algorithm>
#include <new>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "ui/Text.h"

namespace {

constexpr float kClipWidth = 1000.0f;
constexpr float kClipHeight = 100.0f;
const reef::Vec2 kClipPosition(640.0f, 500.0f);
constexpr int kClipZOrder = 4;
constexpr int kFontSize = 30;
constexpr float kTextStartX = 600.0f;

}  // namespace

CScrollText* CScrollText::create()
{
    auto* layer = new (std::nothrow) CScrollText();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CScrollText::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    auto* clipper = reef::ClippingNode::create();
    clipper->setContentSize(reef::Size(kClipWidth, kClipHeight));
    clipper->setPosition(kClipPosition);
    clipper->setName("Clipper");
    addChild(clipper, kClipZOrder);

    auto* stencil = reef::DrawNode::create();
    const float hw = kClipWidth / 2.0f;
    const float hh = kClipHeight / 2.0f;
    // The stencil is centred on the clipper's origin, so the window spans x from -500 to 500
    // around kClipPosition, and the text's x is measured from that centre.
    const reef::Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    stencil->drawPolygon(corners, 4, reef::Color4F(0, 0, 0, 1), 1.0f, reef::Color4F(0, 0, 0, 1));
    clipper->setStencil(stencil);

    m_pText = reef::ui::Text::create("", "Helvetica", kFontSize);
    // Until the first startScroll the text rests at 600; every run starts at kStartX, 800, beyond
    // the window's right edge.
    m_pText->setPosition(reef::Vec2(kTextStartX, 0.0f));
    m_pText->setName("text");
    clipper->addChild(m_pText, 0);

    schedule(REEF_SCHEDULE_SELECTOR(CScrollText::updateScroll), kStepSeconds);
    return true;
}

void CScrollText::startScroll(const std::string& text, bool endless, int passes)
{
    if (endless) {
        m_scrollMode = kEndless;
    } else if (passes >= 1) {
        m_scrollMode = kCounted;
        // Clamped to 32767 so the count fits the int16_t field.
        m_loopCount = static_cast<int16_t>(std::min(passes, 0x7FFF));
    } else {
        m_scrollMode = kOnce;
    }
    m_pText->setString(text);
    m_pText->setPosition(reef::Vec2(kStartX, 0.0f));
    m_bScrolling = true;
    m_loopsDone = 0;
}

void CScrollText::stopScroll()
{
    m_bScrolling = false;
    m_scrollMode = kOnce;
    m_loopsDone = 0;
    m_loopCount = 0;
    m_pText->setPosition(reef::Vec2(kStartX, 0.0f));
}

void CScrollText::updateScroll(float)
{
    if (!m_bScrolling) {
        return;
    }
    float x = m_pText->getPositionX() - kStepPoints;
    // From 800 the text reaches -820 after 81 steps, about 8.1 seconds per pass. Counted mode then
    // restarts it until m_loopsDone reaches m_loopCount, so 3 passes take three such runs.
    if (x < kWrapX) {
        switch (m_scrollMode) {
        case kCounted:
            x = kStartX;
            ++m_loopsDone;
            if (m_loopsDone >= m_loopCount) {
                m_bScrolling = false;
            }
            break;
        case kEndless:
            x = kStartX;
            break;
        // kOnce, and any other stored value, stops with the text left past the wrap point.
        default:
            m_bScrolling = false;
            break;
        }
    }
    m_pText->setPosition(reef::Vec2(x, m_pText->getPositionY()));
}
