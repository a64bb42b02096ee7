// The notice line of the fish table: a clipped text that scrolls from right to left across the
// upper middle of the screen, once, endlessly or for a counted number of passes.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"

namespace reef::ui {
class Text;
}

class CScrollText : public reef::Layer {
public:
    enum Mode : int16_t { kOnce = 0, kEndless = 1, kCounted = 2 };

    static constexpr float kStepSeconds = 0.1f;
    static constexpr float kStepPoints = 20.0f;  // 200 points a second
    static constexpr float kStartX = 800.0f;
    static constexpr float kWrapX = -800.0f;

    static CScrollText* create();

    bool init() override;

    // Starts a run: endless, else `passes` passes when at least 1, else once.
    void startScroll(const std::string& text, bool endless, int passes);
    // Stops and puts the text back at its start.
    void stopScroll();
    // One step of 20 points; scheduled every 0.1 s.
    void updateScroll(float dt);

    reef::ui::Text* text() const { return m_pText; }

    bool m_bScrolling = false;
    int16_t m_scrollMode = kOnce;
    int16_t m_loopsDone = 0;
    int16_t m_loopCount = 0;
    reef::ui::Text* m_pText = nullptr;

private:
    CScrollText() = default;
};
